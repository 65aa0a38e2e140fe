#pragma once

#include "app/meter/glow_sprite.h"
#include "app/meter/meter_frame.h"

class QPainter;

namespace pellora {

class PanelBackground;
struct MeterFonts;

// What frames reuse: the glow sprite of each dot and the panel background.
struct MeterCaches
{
    PerReadout<GlowSprite>& glows;
    PanelBackground& background;
};

// Paints the panel, both readouts, the divider and the wordmark in logical coordinates.
void paintMeter(QPainter& painter, const MeterFrame& frame, const MeterFonts& fonts, const MeterCaches& caches);

} // namespace pellora
