#include "app/impl/meter/frame_damage.h"

#include "app/impl/meter/glow_sprite.h"
#include "app/impl/meter/meter_painter.h"

#include <algorithm>
#include <cmath>

namespace pellora {
namespace {

// The ink of a half between its accent boundaries before and after.
QRectF fillDamage(const QRectF& box, int edgeBefore, int edgeAfter, double devicePixelRatio)
{
    const QRectF ink = box.adjusted(-kInkOverreach, -kInkOverreach, kInkOverreach, kInkOverreach);
    const auto [low, high] = std::minmax({accentInkBoundary(box, edgeBefore, devicePixelRatio),
                                          accentInkBoundary(box, edgeAfter, devicePixelRatio)});
    return QRectF(QPointF(std::max(ink.left(), low / devicePixelRatio), ink.top()),
                  QPointF(std::min(ink.right(), high / devicePixelRatio), ink.bottom()));
}

// Whole logical pixels covering rect on the device. Qt scales a repainted rect to the device by
// rounding its origin and its size, which at a fractional ratio can fall a device pixel short of
// the rect's far edges, so there the rect grows by a logical pixel on every side. At whole ratios
// it stays tight.
QRect devicePixelsCovering(const QRectF& rect, double devicePixelRatio)
{
    const double margin = devicePixelRatio == std::floor(devicePixelRatio) ? 0 : 1;
    return rect.adjusted(-margin, -margin, margin, margin).toAlignedRect();
}

} // namespace

QRegion frameDamage(const PanelLayout& layout, const VisibleFrame& painted, const VisibleFrame& next,
                    double devicePixelRatio)
{
    QRegion region;
    for (const Readout readout : kReadouts) {
        const ReadoutPixels& before = painted.readouts[readout];
        const ReadoutPixels& after = next.readouts[readout];
        if (after.dotAlpha != before.dotAlpha || after.glow != before.glow)
            region += devicePixelsCovering(
                GlowSprite::rectAround(layout.readouts[readout].dot, devicePixelRatio), devicePixelRatio);
        if (after.fillEdge != before.fillEdge)
            region += devicePixelsCovering(
                fillDamage(layout.wordmark[readout], before.fillEdge, after.fillEdge, devicePixelRatio),
                devicePixelRatio);
    }
    return region;
}

} // namespace pellora
