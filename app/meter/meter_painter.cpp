#include "app/meter/meter_painter.h"

#include "app/meter/argb.h"
#include "app/meter/glow_sprite.h"
#include "app/meter/meter_colours.h"
#include "app/meter/panel_background.h"
#include "app/meter/visible_frame.h"

#include <QPainter>

#include <array>
#include <utility>

namespace pellora {
namespace {

QColor colour(Argb argb)
{
    return QColor::fromRgba(argb);
}

void paintDot(QPainter& painter, const QRectF& dot, Argb accent, double intensity, GlowSprite& glow)
{
    if (intensity > kGlowThreshold) {
        const double ratio = painter.device()->devicePixelRatioF();
        painter.drawImage(GlowSprite::rectAround(dot, ratio).topLeft(), glow.image(accent, ratio));
    }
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

void paintReadout(QPainter& painter, const ReadoutLayout& layout, const ReadoutFrame& readout,
                  const ReadoutLines& lines, Argb accent, const PanelColours& colours, GlowSprite& glow)
{
    paintDot(painter, layout.dot, accent, readout.dotIntensity, glow);
    painter.setPen(colour(colours.number));
    lines.number.draw(painter, QPointF(layout.number.x(), layout.baseline));
    painter.setPen(colour(colours.unit));
    lines.unit.draw(painter, QPointF(layout.unit.x(), layout.baseline));
}

// One wordmark half: accent left of the fill edge, the empty colour from it on, only inside the glyphs.
// The label is white, so modulating it by the mask leaves the mask colour; clipping the two halves
// keeps the edge hard. With the edge on the box's first or last device column there is no edge, and
// nothing is clipped: antialiased ink may reach beyond the layout box. Only the edge's device
// column decides, as it is all a frame records of the fill.
void paintFilledLabel(QPainter& painter, const QRectF& box, const ShapedLine& label, double fill, Argb accent,
                      Argb empty)
{
    constexpr double kFar = 1e6;
    const QPointF baseline(box.x(), box.y() + label.ascent());
    const double ratio = painter.device()->devicePixelRatioF();
    const int edgeColumn = fillEdgeInDevicePixels(box, fill, ratio);
    const bool isEmpty = edgeColumn <= fillEdgeInDevicePixels(box, 0, ratio);
    if (isEmpty || edgeColumn >= fillEdgeInDevicePixels(box, 1, ratio)) {
        painter.setPen(colour(isEmpty ? empty : accent));
        label.draw(painter, baseline);
        return;
    }
    const double edge = edgeColumn / ratio;
    const std::array<std::pair<QRectF, Argb>, 2> parts{
        {{QRectF(QPointF(-kFar, -kFar), QPointF(edge, kFar)), accent},
         {QRectF(QPointF(edge, -kFar), QPointF(kFar, kFar)), empty}}};
    for (const auto& [clip, ink] : parts) {
        painter.save();
        painter.setClipRect(clip, Qt::IntersectClip);
        painter.setPen(colour(ink));
        label.draw(painter, baseline);
        painter.restore();
    }
}

} // namespace

void paintMeter(QPainter& painter, const MeterFrame& frame, const MeterCaches& caches)
{
    const PanelColours colours = panelColours(frame.dark);
    const double ratio = painter.device()->devicePixelRatioF();
    painter.drawImage(frame.layout.panel.topLeft(),
                      caches.background.image(frame.dark, frame.layout.panel.size(), ratio));
    painter.fillRect(dividerRect(frame.layout.divider, ratio), colour(colours.divider));

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const Readout readout : kReadouts) {
        paintReadout(painter, readoutLayout(frame.layout, readout), frame.readouts[readout],
                     caches.lines[readout], styleOf(readout).accent, colours, caches.glows[readout]);
    }
    for (const Readout readout : kReadouts) {
        paintFilledLabel(painter, wordmarkHalf(frame.layout, readout), caches.lines[readout].wordmark,
                         frame.readouts[readout].fill, styleOf(readout).wordmarkAccent,
                         colours.wordmarkEmpty);
    }
}

} // namespace pellora
