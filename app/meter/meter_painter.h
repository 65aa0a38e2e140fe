#pragma once

#include "app/meter/glow_sprite.h"
#include "app/meter/meter_frame.h"
#include "app/meter/shaped_line.h"

class QPainter;

namespace pellora {

class PanelBackground;

// A readout's texts and its half of the wordmark, shaped in their fonts.
struct ReadoutLines
{
    ShapedLine number;
    ShapedLine unit;
    ShapedLine wordmark;
};

// What frames reuse: the shaped texts, the glow sprite of each dot and the panel background.
struct MeterCaches
{
    const PerReadout<ReadoutLines>& lines;
    PerReadout<GlowSprite>& glows;
    PanelBackground& background;
};

// Paints the panel, both readouts, the divider and the wordmark in logical coordinates.
// The frame's texts are drawn from caches.lines, which hold the same strings shaped.
void paintMeter(QPainter& painter, const MeterFrame& frame, const MeterCaches& caches);

} // namespace pellora
