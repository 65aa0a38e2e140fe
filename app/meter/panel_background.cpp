#include "app/meter/panel_background.h"

#include "app/meter/meter_colours.h"
#include "app/meter/panel_layout.h"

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

QImage blankImage(int width, const QSizeF& panel, double devicePixelRatio)
{
    QImage image(width, static_cast<int>(std::ceil(panel.height() * devicePixelRatio)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

QRgb* pixels(QImage& image, int row)
{
    return reinterpret_cast<QRgb*>(image.scanLine(row));
}

const QRgb* pixels(const QImage& image, int row)
{
    return reinterpret_cast<const QRgb*>(image.constScanLine(row));
}

// Paints the background of the panel at (0, 0) into the image's device pixels in the area, which are
// cleared first; a pixel gets the same paint as when the whole panel is painted.
void paintArea(QImage& image, bool dark, const QSizeF& panel, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        std::fill_n(pixels(image, y) + area.x(), area.width(), QRgb{0});
    const double ratio = image.devicePixelRatio();
    QPainter painter(&image);
    // Painted a few device rows at a time: Qt hands a fill spanning more rows to its thread pool,
    // waking threads for work this small. Each pixel gets the same paint either way.
    constexpr int kBandRows = 8;
    for (int top = area.top(); top <= area.bottom(); top += kBandRows) {
        painter.setClipRect(QRectF(area.x() / ratio, top / ratio, area.width() / ratio,
                                   std::min(kBandRows, area.bottom() + 1 - top) / ratio));
        paintBackground(painter, dark, QRectF(QPointF(), panel));
    }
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
    QImage image =
        blankImage(static_cast<int>(std::ceil(panel.width() * devicePixelRatio)), panel, devicePixelRatio);
    paintArea(image, dark, panel, image.rect());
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

    image_ =
        blankImage(static_cast<int>(std::ceil(panel.width() * devicePixelRatio)), panel, devicePixelRatio);
    width_ = panel.width();
    const int width = image_.width();
    const int height = image_.height();
    const int rightEnd = farCornerStart(panel.width(), devicePixelRatio);
    if (rightEnd < corner) {
        // Too narrow for a straight middle, the panel is painted whole.
        paintArea(image_, dark, panel, image_.rect());
        return image_;
    }
    for (int y = 0; y < height; ++y) {
        const QRgb* narrow = pixels(narrowPanel_, y);
        QRgb* row = pixels(image_, y);
        std::copy_n(narrow, corner, row);
        std::fill(row + corner, row + rightEnd, narrow[corner]);
    }
    // Of the right end, only the corners are painted: the rows between them are alike too.
    const int bottomCorner = farCornerStart(panel.height(), devicePixelRatio);
    if (bottomCorner <= corner) {
        paintArea(image_, dark, panel, QRect(rightEnd, 0, width - rightEnd, height));
        return image_;
    }
    paintArea(image_, dark, panel, QRect(rightEnd, 0, width - rightEnd, corner + 1));
    paintArea(image_, dark, panel, QRect(rightEnd, bottomCorner, width - rightEnd, height - bottomCorner));
    const QRgb* straight = pixels(std::as_const(image_), corner) + rightEnd;
    for (int y = corner + 1; y < bottomCorner; ++y)
        std::copy_n(straight, width - rightEnd, pixels(image_, y) + rightEnd);
    return image_;
}

} // namespace pellora
