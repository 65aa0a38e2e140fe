#pragma once

#include "app/meter/panel_layout.h"

#include <QImage>

namespace pellora {

// The parts of the panel that only change with the appearance, the layout and the scale: the
// rounded fill, its border and the divider, rendered once and reused by every frame.
class PanelBackground
{
public:
    const QImage& image(bool dark, const PanelLayout& layout, double devicePixelRatio);

private:
    QImage image_;
    bool dark_ = false;
    Box panel_;
    Box divider_;
    double devicePixelRatio_ = 0;
};

} // namespace pellora
