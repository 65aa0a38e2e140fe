#include "app/meter/panel_background.h"

#include "app/meter/meter_colours.h"
#include "app/meter/panel_layout.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QTransform>

#include <algorithm>
#include <cmath>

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

// The device columns of a panel's background from firstColumn on, but only in the rows above
// topRowsEnd and from bottomRowsStart on: the same coordinates as when the whole panel is painted,
// moved by whole device pixels.
QImage paintedRightEnd(bool dark, const QSizeF& panel, double devicePixelRatio, int firstColumn,
                       int topRowsEnd, int bottomRowsStart)
{
    const int height = static_cast<int>(std::ceil(panel.height() * devicePixelRatio));
    QImage strip(static_cast<int>(std::ceil(panel.width() * devicePixelRatio)) - firstColumn, height,
                 QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    // Both corners in each band: a paint costs mostly the same whatever it covers.
    for (int band = 0; band < std::max(topRowsEnd, height - bottomRowsStart); band += kBandRows) {
        QRegion clip(0, band, strip.width(), std::clamp(topRowsEnd - band, 0, kBandRows));
        clip += QRect(0, bottomRowsStart + band, strip.width(),
                      std::clamp(height - bottomRowsStart - band, 0, kBandRows));
        painter.resetTransform();
        painter.setClipRegion(clip);
        painter.setWorldTransform(QTransform(devicePixelRatio, 0, 0, devicePixelRatio, -firstColumn, 0));
        paintBackground(painter, dark, QRectF(QPointF(), panel));
    }
    return strip;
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
    const QImage strip = paintedRightEnd(dark, panel, devicePixelRatio, rightEnd, corner + 1, bottomCorner);
    image_ = QImage(rightEnd + strip.width(), strip.height(), QImage::Format_ARGB32_Premultiplied);
    image_.setDevicePixelRatio(devicePixelRatio);
    for (int y = 0; y < image_.height(); ++y) {
        const QRgb* narrow = pixels(narrowPanel_, y);
        QRgb* row = pixels(image_, y);
        std::copy_n(narrow, corner, row);
        std::fill(row + corner, row + rightEnd, narrow[corner]);
        const int stripRow = y > corner && y < bottomCorner ? corner : y;
        std::copy_n(pixels(strip, stripRow), strip.width(), row + rightEnd);
    }
    return image_;
}

} // namespace pellora
