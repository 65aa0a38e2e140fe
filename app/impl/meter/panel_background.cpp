#include "app/impl/meter/panel_background.h"

#include "app/core/meter/meter_colours.h"
#include "app/core/meter/panel_layout.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <utility>

namespace pellora {
namespace {

using namespace panel_metrics;

// Device pixels between where a corner's curve meets a straight edge and the first pixel taken as the
// straight part's, so that no antialiased pixel of the corner reaches it.
constexpr int kCornerMargin = 2;

void paintBackground(QPainter& painter, bool dark, const QRectF& outer)
{
    const PanelColours colours = panelColours(dark);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(outer, kCornerRadius, kCornerRadius);
    painter.fillPath(outline, QColor::fromRgba(colours.background));

    // The border lies just inside the outer edge and follows the corners.
    const double halfBorder = kBorderWidth / 2;
    painter.setPen(QPen(QColor::fromRgba(colours.border), kBorderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(outer.adjusted(halfBorder, halfBorder, -halfBorder, -halfBorder),
                            kCornerRadius - halfBorder, kCornerRadius - halfBorder);
}

QRgb* pixels(QImage& image, int row)
{
    return reinterpret_cast<QRgb*>(image.scanLine(row));
}

const QRgb* pixels(const QImage& image, int row)
{
    return reinterpret_cast<const QRgb*>(image.constScanLine(row));
}

// Painted a few device rows at a time: Qt hands a fill spanning more rows to its thread pool, waking
// threads for work this small. Each pixel gets the same paint either way.
constexpr int kBandRows = 8;

// The corners of a panel's right end, painted as part of the whole panel: the device columns from
// firstColumn on, in the rows above topRowsEnd and then those from bottomRowsStart on, of a panel
// imageHeight device rows tall. Each part is painted through a transform that moves the whole panel
// by whole device pixels, which leaves every pixel as it is where the panel's corners are scaled
// exactly (see movesByWholePixels).
QImage paintedRightEnd(bool dark, const QSizeF& panel, double ratio, int firstColumn, int topRowsEnd,
                       int bottomRowsStart, int imageHeight)
{
    QImage rows(static_cast<int>(std::ceil(panel.width() * ratio)) - firstColumn,
                topRowsEnd + imageHeight - bottomRowsStart, QImage::Format_ARGB32_Premultiplied);
    rows.fill(Qt::transparent);
    QPainter painter(&rows);
    const auto paintPart = [&](int panelRow, int imageRow, int count) {
        for (int band = 0; band < count; band += kBandRows) {
            // The clip is in the image's pixels, the panel in its own logical ones.
            painter.resetTransform();
            painter.setClipRect(QRect(0, imageRow + band, rows.width(), std::min(kBandRows, count - band)));
            painter.setTransform(QTransform(ratio, 0, 0, ratio, -firstColumn, imageRow - panelRow));
            paintBackground(painter, dark, QRectF(QPointF(), panel));
        }
    };
    paintPart(0, 0, topRowsEnd);
    paintPart(bottomRowsStart, topRowsEnd, imageHeight - bottomRowsStart);
    return rows;
}

// The device columns of an image from firstColumn on, in the rows above topRowsEnd and then those from
// bottomRowsStart on.
QImage rightEndRows(const QImage& image, int firstColumn, int topRowsEnd, int bottomRowsStart)
{
    QImage rows(image.width() - firstColumn, topRowsEnd + image.height() - bottomRowsStart,
                QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < rows.height(); ++y) {
        const int imageRow = y < topRowsEnd ? y : bottomRowsStart + y - topRowsEnd;
        std::copy_n(pixels(image, imageRow) + firstColumn, rows.width(), pixels(rows, y));
    }
    return rows;
}

// Whether a right end's pixels move with its panel's width by whole device pixels and are otherwise the
// same: when the width is a multiple of 1/64 pixel, as text advances and the layout's metrics make it,
// and the scale a multiple of 1/1024, the panel's edges and corners are scaled exactly. At other scales a
// right end is the same only for the same width.
bool movesByWholePixels(double width, double devicePixelRatio)
{
    const double units = std::ldexp(width, 6);
    const double scaleUnits = std::ldexp(devicePixelRatio, 10);
    return units == std::floor(units) && scaleUnits == std::floor(scaleUnits);
}

// The device pixels from the start of a panel's edge to the first ones that its corners leave alike to
// the straight part.
int cornerExtent(double devicePixelRatio)
{
    return static_cast<int>(std::ceil(kCornerRadius * devicePixelRatio)) + kCornerMargin;
}

// The first device pixel, along a panel's edge of this length, that the far corners may reach.
int farCornerStart(double length, double devicePixelRatio)
{
    return static_cast<int>(std::floor((length - kCornerRadius) * devicePixelRatio)) - kCornerMargin;
}

} // namespace

QImage paintedBackground(bool dark, const QSizeF& panel, double devicePixelRatio)
{
    QImage image(static_cast<int>(std::ceil(panel.width() * devicePixelRatio)),
                 static_cast<int>(std::ceil(panel.height() * devicePixelRatio)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    for (int top = 0; top < image.height(); top += kBandRows) {
        painter.setClipRect(QRectF(0, top / devicePixelRatio, image.width() / devicePixelRatio,
                                   kBandRows / devicePixelRatio));
        paintBackground(painter, dark, QRectF(QPointF(), panel));
    }
    return image;
}

QRectF dividerRect(const QRectF& divider, double devicePixelRatio)
{
    const double x = std::round(divider.x() * devicePixelRatio) / devicePixelRatio;
    const double y = std::round(divider.y() * devicePixelRatio) / devicePixelRatio;
    const double width = std::max(1.0, std::round(divider.width() * devicePixelRatio)) / devicePixelRatio;
    const double height = std::max(1.0, std::round(divider.height() * devicePixelRatio)) / devicePixelRatio;
    return {x, y, width, height};
}

const QImage& PanelBackground::image(bool dark, const QSizeF& panel, double devicePixelRatio)
{
    const Look look{dark, panel.height(), devicePixelRatio};
    if (look == look_ && panel.width() == width_)
        return image_;

    const int corner = cornerExtent(devicePixelRatio);
    if (look != look_) {
        // A panel just wide enough that its right corners stay clear of the first column of its middle.
        const double width = kCornerRadius + (corner + kCornerMargin + 2) / devicePixelRatio;
        narrowPanel_ = paintedBackground(dark, {width, panel.height()}, devicePixelRatio);
        rightEnds_.clear();
        look_ = look;
    }

    width_ = panel.width();
    const int rightEnd = farCornerStart(panel.width(), devicePixelRatio);
    const int bottomCorner = farCornerStart(panel.height(), devicePixelRatio);
    if (rightEnd < corner || bottomCorner <= corner) {
        // Too small for a straight middle, the panel is painted whole.
        image_ = paintedBackground(dark, panel, devicePixelRatio);
        return image_;
    }
    // Of the right end only the corners are painted: the rows between them are alike too.
    image_ = QImage(static_cast<int>(std::ceil(panel.width() * devicePixelRatio)), narrowPanel_.height(),
                    QImage::Format_ARGB32_Premultiplied);
    image_.setDevicePixelRatio(devicePixelRatio);
    const QImage& end = keptRightEnd(panel, rightEnd, corner + 1, bottomCorner);
    const auto compose = [&](int y, int endRow) {
        const QRgb* narrow = pixels(narrowPanel_, y);
        QRgb* row = pixels(image_, y);
        std::copy_n(narrow, corner, row);
        std::fill(row + corner, row + rightEnd, narrow[corner]);
        std::copy_n(pixels(end, endRow), end.width(), row + rightEnd);
    };
    for (int y = 0; y <= corner; ++y)
        compose(y, y);
    // The rows between the corners are all the first of them.
    for (int y = corner + 1; y < bottomCorner; ++y)
        std::copy_n(pixels(std::as_const(image_), corner), image_.width(), pixels(image_, y));
    for (int y = bottomCorner; y < image_.height(); ++y)
        compose(y, y - bottomCorner + corner + 1);
    return image_;
}

const QImage& PanelBackground::keptRightEnd(const QSizeF& panel, int firstColumn, int topRowsEnd,
                                            int bottomRowsStart)
{
    const double ratio = look_.devicePixelRatio;
    // Exact: where the right edge lies among the device pixels, with the width where that is not enough.
    const RightEnd::Key key{panel.width() * ratio - firstColumn,
                            movesByWholePixels(panel.width(), ratio) ? 0 : panel.width()};
    const auto kept = std::find_if(rightEnds_.begin(), rightEnds_.end(),
                                   [&key](const RightEnd& end) { return end.key == key; });
    if (kept != rightEnds_.end()) {
        std::rotate(kept, kept + 1, rightEnds_.end());
        return rightEnds_.back().rows;
    }
    if (rightEnds_.size() == kKeptRightEnds)
        rightEnds_.erase(rightEnds_.begin());
    // A right end that does not move by whole device pixels is cut from the whole panel painted at once.
    rightEnds_.push_back({key, key.width == 0
                                   ? paintedRightEnd(look_.dark, panel, ratio, firstColumn, topRowsEnd,
                                                     bottomRowsStart, narrowPanel_.height())
                                   : rightEndRows(paintedBackground(look_.dark, panel, ratio), firstColumn,
                                                  topRowsEnd, bottomRowsStart)});
    return rightEnds_.back().rows;
}

} // namespace pellora
