#pragma once

#include "app/meter/panel_layout.h"

#include <QImage>
#include <QRectF>

namespace pellora {

// The rounded fill and border of the panel, which change only with the appearance, the panel's size
// and the scale: rendered once and reused by every frame. Filling the rounded path is the costly
// part of a paint (Qt spreads it over its thread pool), so the divider, which moves with the texts,
// is not part of it.
class PanelBackground
{
public:
    const QImage& image(bool dark, const Box& panel, double devicePixelRatio);

private:
    QImage image_;
    bool dark_ = false;
    Box panel_;
    double devicePixelRatio_ = 0;
};

// The divider's rectangle on the device pixel grid, so it stays one sharp line at any scale.
QRectF dividerRect(const Box& divider, double devicePixelRatio);

} // namespace pellora
