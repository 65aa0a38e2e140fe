/*
 * Paints one meter frame from back to front: background, divider, each readout's dot and texts,
 * then the wordmark halves. Images and shaped lines come from the caches, while positions and
 * colours come from the frame. When a dirty rectangle is given, parts whose ink cannot reach it
 * are skipped; without one everything is painted.
 */
#include "app/impl/meter/meter_painter.h"

#include "app/core/meter/argb.h"
#include "app/core/meter/meter_colours.h"
#include "app/core/meter/visible_frame.h"
#include "app/impl/meter/glow_sprite.h"
#include "app/impl/meter/panel_background.h"

#include <QPainter>

#include <array>
#include <cmath>
#include <utility>

namespace pellora {
namespace {

QColor colour(Argb argb)
{
    return QColor::fromRgba(argb);
}

void paintDot(QPainter& painter, const QRectF& dot, Argb accent, double intensity, GlowSprite& glow,
              double ratio)
{
    // The glow goes beneath the dot and is either on or off: intensity fades only the dot, and at
    // exactly the threshold there is no glow.
    if (intensity > kGlowThreshold)
        painter.drawImage(GlowSprite::rectAround(dot, ratio).topLeft(), glow.image(accent, ratio));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour(withOpacity(accent, intensity)));
    painter.drawEllipse(dot);
}

// The colours that tell a readout apart.
struct ReadoutStyle
{
    Argb accent;
    Argb wordmarkAccent;
};

ReadoutStyle styleOf(Readout readout)
{
    if (readout == Readout::Download)
        return {kDownloadAccent, kDownloadWordmarkAccent};
    return {kUploadAccent, kUploadWordmarkAccent};
}

// Whether ink inside box, reaching kInkOverreach beyond it, may fall inside dirty.
bool reaches(const QRectF& box, const std::optional<QRectF>& dirty)
{
    // No dirty rectangle means a full repaint. Otherwise the box is widened first, because ink may
    // spill past its layout box.
    return !dirty ||
           box.adjusted(-kInkOverreach, -kInkOverreach, kInkOverreach, kInkOverreach).intersects(*dirty);
}

void paintReadout(QPainter& painter, const ReadoutLayout& layout, const ReadoutFrame& readout,
                  const ReadoutLines& lines, Argb accent, const PanelColours& colours, GlowSprite& glow,
                  double ratio, const std::optional<QRectF>& dirty)
{
    // Tests the glow's rectangle even when no glow is drawn, as frameDamage() reports that same
    // rectangle when a glow goes out.
    if (reaches(GlowSprite::rectAround(layout.dot, ratio), dirty))
        paintDot(painter, layout.dot, accent, readout.dotIntensity, glow, ratio);
    if (reaches(layout.number, dirty)) {
        painter.setPen(colour(colours.number));
        // Number and unit share one baseline, so their different sizes still line up.
        lines.number.draw(painter, QPointF(layout.number.x(), layout.baseline));
    }
    if (reaches(layout.unit, dirty)) {
        painter.setPen(colour(colours.unit));
        lines.unit.draw(painter, QPointF(layout.unit.x(), layout.baseline));
    }
}

// One wordmark half: accent left of the fill edge, the empty colour from it on, only inside the glyphs.
// The label is white, so modulating it by the mask leaves the mask colour; clipping the two halves
// keeps the edge hard. Only the edge's device column decides, as it is all a frame records of the fill.
void paintFilledLabel(QPainter& painter, const QRectF& box, const ShapedLine& label, double fill, Argb accent,
                      Argb empty, double ratio)
{
    constexpr double kFar = 1e6;
    const QPointF baseline(box.x(), box.y() + label.ascent());
    // The fill is reduced to its device column before painting because frameDamage() compares
    // those columns. Painting from the raw fill could recolour ink outside the reported damage.
    const double boundary = accentInkBoundary(box, fillEdgeInDevicePixels(box, fill, ratio), ratio);
    // An infinite boundary means a single colour: negative leaves the whole half empty, positive
    // fills it. One draw without a clip is then enough.
    if (std::isinf(boundary)) {
        painter.setPen(colour(boundary < 0 ? empty : accent));
        label.draw(painter, baseline);
        return;
    }
    // Back to logical pixels: a boundary at device column 45 with ratio 1.5 clips at 30.
    const double edge = boundary / ratio;
    const std::array<std::pair<QRectF, Argb>, 2> parts{
        {{QRectF(QPointF(-kFar, -kFar), QPointF(edge, kFar)), accent},
         {QRectF(QPointF(edge, -kFar), QPointF(kFar, kFar)), empty}}};
    for (const auto& [clip, ink] : parts) {
        // Each part needs its own clip state. The clips intersect with the current one, so without
        // the restore the second part would be cut down to nothing; intersecting also respects the
        // caller's clip.
        painter.save();
        painter.setClipRect(clip, Qt::IntersectClip);
        painter.setPen(colour(ink));
        label.draw(painter, baseline);
        painter.restore();
    }
}

} // namespace

void paintMeter(QPainter& painter, const MeterFrame& frame, const MeterCaches& caches,
                const std::optional<QRectF>& dirty)
{
    const PanelColours colours = panelColours(frame.dark);
    const double ratio = painter.device()->devicePixelRatioF();
    // Drawn without asking dirty, so the painter's clip has to confine it on a partial repaint, or
    // it would cover parts skipped below.
    painter.drawImage(frame.layout.panel.topLeft(),
                      caches.background.image(frame.dark, frame.layout.panel.size(), ratio));
    const QRectF divider = dividerRect(frame.layout.divider, ratio);
    if (!dirty || divider.intersects(*dirty))
        painter.fillRect(divider, colour(colours.divider));

    // Switched on after the divider, which is filled with hard edges.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Each readout has its own glow cache. A sprite remembers one accent, so sharing it would
    // render both glows again on every frame.
    for (const Readout readout : kReadouts) {
        paintReadout(painter, frame.layout.readouts[readout], frame.readouts[readout], caches.lines[readout],
                     styleOf(readout).accent, colours, caches.glows[readout], ratio, dirty);
    }
    // A separate loop, so both wordmark halves lie above the glows of both readouts.
    for (const Readout readout : kReadouts) {
        const QRectF& half = frame.layout.wordmark[readout];
        if (reaches(half, dirty)) {
            paintFilledLabel(painter, half, caches.lines[readout].wordmark, frame.readouts[readout].fill,
                             styleOf(readout).wordmarkAccent, colours.wordmarkEmpty, ratio);
        }
    }
}

} // namespace pellora
