#include "app/meter/panel_background.h"

#include "app/meter/meter_colours.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace pellora {
namespace {

using namespace panel_metrics;

QRectF toRect(const Box& box)
{
    return {box.x, box.y, box.width, box.height};
}

void paintBackground(QPainter& painter, bool dark, const Box& panel)
{
    const PanelColours colours = panelColours(dark);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = toRect(panel);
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

QRectF dividerRect(const Box& divider, double devicePixelRatio)
{
    const double x = std::round(divider.x * devicePixelRatio) / devicePixelRatio;
    const double y = std::round(divider.y * devicePixelRatio) / devicePixelRatio;
    const double width = std::max(1.0, std::round(divider.width * devicePixelRatio)) / devicePixelRatio;
    const double height = std::max(1.0, std::round(divider.height * devicePixelRatio)) / devicePixelRatio;
    return {x, y, width, height};
}

const QImage& PanelBackground::image(bool dark, const Box& panel, double devicePixelRatio)
{
    if (!image_.isNull() && dark_ == dark && panel_ == panel && devicePixelRatio_ == devicePixelRatio)
        return image_;

    image_ = QImage(static_cast<int>(std::ceil(panel.width * devicePixelRatio)),
                    static_cast<int>(std::ceil(panel.height * devicePixelRatio)),
                    QImage::Format_ARGB32_Premultiplied);
    image_.setDevicePixelRatio(devicePixelRatio);
    image_.fill(Qt::transparent);
    QPainter painter(&image_);
    paintBackground(painter, dark, panel);
    dark_ = dark;
    panel_ = panel;
    devicePixelRatio_ = devicePixelRatio;
    return image_;
}

} // namespace pellora
