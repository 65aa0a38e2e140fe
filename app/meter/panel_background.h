#pragma once

#include "app/meter/panel_layout.h"

#include <QImage>
#include <QRectF>

#include <cstddef>
#include <deque>

namespace pellora {

// The rounded fill and border of the panel, which change only with the appearance, the panel's size
// and the scale: rendered once and reused by every frame. Filling the rounded path is the costly
// part of a paint (Qt spreads it over its thread pool), so the divider, which moves with the texts,
// is not part of it, and the few sizes the panel takes as its texts change are kept, so steady
// traffic whose texts alternate between widths renders each of them once.
class PanelBackground
{
public:
    static constexpr std::size_t kKept = 6;

    const QImage& image(bool dark, const Box& panel, double devicePixelRatio);

private:
    struct Rendered
    {
        bool dark = false;
        Box panel;
        double devicePixelRatio = 0;
        QImage image;
    };
    // The most recently used first.
    std::deque<Rendered> kept_;
};

// The divider's rectangle on the device pixel grid, so it stays one sharp line at any scale.
QRectF dividerRect(const Box& divider, double devicePixelRatio);

} // namespace pellora
