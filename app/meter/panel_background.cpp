#include "app/meter/panel_background.h"

#include "app/meter/meter_colours.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <utility>

namespace pellora {
namespace {

using namespace panel_metrics;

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

} // namespace

QRectF dividerRect(const QRectF& divider, double devicePixelRatio)
{
    const double x = std::round(divider.x() * devicePixelRatio) / devicePixelRatio;
    const double y = std::round(divider.y() * devicePixelRatio) / devicePixelRatio;
    const double width = std::max(1.0, std::round(divider.width() * devicePixelRatio)) / devicePixelRatio;
    const double height = std::max(1.0, std::round(divider.height() * devicePixelRatio)) / devicePixelRatio;
    return {x, y, width, height};
}

const QImage& PanelBackground::image(bool dark, const QRectF& panel, double devicePixelRatio)
{
    const auto found = std::find_if(kept_.begin(), kept_.end(), [&](const Rendered& rendered) {
        return rendered.dark == dark && rendered.panel == panel &&
               rendered.devicePixelRatio == devicePixelRatio;
    });
    if (found != kept_.end()) {
        std::rotate(kept_.begin(), found, found + 1);
        return kept_.front().image;
    }

    QImage image(static_cast<int>(std::ceil(panel.width() * devicePixelRatio)),
                 static_cast<int>(std::ceil(panel.height() * devicePixelRatio)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    {
        // Painted a few device rows at a time: Qt hands a fill spanning more rows to its thread pool,
        // waking threads for work this small. Each pixel gets the same paint either way.
        constexpr int kBandRows = 8;
        QPainter painter(&image);
        for (int top = 0; top < image.height(); top += kBandRows) {
            painter.setClipRect(QRectF(0, top / devicePixelRatio, image.width() / devicePixelRatio,
                                       kBandRows / devicePixelRatio));
            paintBackground(painter, dark, panel);
        }
    }
    if (kept_.size() == kKept)
        kept_.pop_back();
    kept_.push_front({dark, panel, devicePixelRatio, std::move(image)});
    return kept_.front().image;
}

} // namespace pellora
