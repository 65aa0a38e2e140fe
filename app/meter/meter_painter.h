#pragma once

#include "app/meter/meter_frame.h"

class QPainter;

namespace pellora {

class GlowSprite;
class PanelBackground;
struct MeterFonts;

// What frames reuse: the glow sprites of the two dots and the panel background.
struct MeterCaches
{
    GlowSprite& downloadGlow;
    GlowSprite& uploadGlow;
    PanelBackground& background;
};

// Paints the panel, both readouts, the divider and the wordmark in logical coordinates.
void paintMeter(QPainter& painter, const MeterFrame& frame, const MeterFonts& fonts, const MeterCaches& caches);

} // namespace pellora
