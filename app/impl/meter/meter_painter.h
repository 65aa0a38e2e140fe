#pragma once

#include "app/core/meter/meter_frame.h"
#include "app/impl/meter/glow_sprite.h"
#include "app/impl/meter/shaped_line.h"

#include <optional>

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

// How far antialiased glyph ink may reach beyond its text's layout box, in logical pixels.
inline constexpr double kInkOverreach = 2;

// Paints the panel, both readouts, the divider and the wordmark in logical coordinates.
// The frame's texts are drawn from caches.lines, which hold the same strings shaped. Given dirty,
// the area the painter is clipped to, parts whose ink lies wholly outside it are left out.
void paintMeter(QPainter& painter, const MeterFrame& frame, const MeterCaches& caches,
                const std::optional<QRectF>& dirty = std::nullopt);

} // namespace pellora
