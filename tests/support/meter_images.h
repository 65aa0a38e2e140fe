#pragma once

#include "app/impl/meter/meter_view.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdlib>

namespace pellora::testing {

// The meter's frame at nowMs rendered offscreen at ratio, the panel at the top-left of a
// transparent image with a few pixels to spare right of and below it.
inline QImage renderMeter(MeterView& view, double ratio, std::int64_t nowMs)
{
    constexpr double kMargin = 4;
    const QRectF& panel = view.layout().panel;
    QImage image(static_cast<int>(std::ceil((panel.width() + kMargin) * ratio)),
                 static_cast<int>(std::ceil((panel.height() + kMargin) * ratio)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    view.paintFrame(painter, nowMs);
    return image;
}

// The pixel of a box (logical coordinates) whose colour lies farthest from the background: a
// glyph's ink where the box holds text.
inline QColor inkIn(const QImage& image, const QRectF& box, const QColor& background)
{
    const double ratio = image.devicePixelRatio();
    QColor ink = background;
    int best = -1;
    for (int y = static_cast<int>(box.y() * ratio); y < static_cast<int>(box.bottom() * ratio); ++y) {
        for (int x = static_cast<int>(box.x() * ratio); x < static_cast<int>(box.right() * ratio); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const int distance = std::abs(pixel.red() - background.red()) +
                                 std::abs(pixel.green() - background.green()) +
                                 std::abs(pixel.blue() - background.blue());
            if (distance > best) {
                best = distance;
                ink = pixel;
            }
        }
    }
    return ink;
}

} // namespace pellora::testing
