#pragma once

#include "app/core/meter/panel_layout.h"
#include "app/core/meter/visible_frame.h"

#include <QRegion>

namespace pellora {

// What must be repainted, in logical pixels, to go from the painted visible frame to next within
// one layout: the glow square of a dot whose alpha byte or glow changed, and of a wordmark half only
// the columns whose ink changes colour.
QRegion frameDamage(const PanelLayout& layout, const VisibleFrame& painted, const VisibleFrame& next,
                    double devicePixelRatio);

} // namespace pellora
