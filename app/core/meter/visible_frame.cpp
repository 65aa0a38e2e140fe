#include "app/core/meter/visible_frame.h"

#include "app/core/meter/argb.h"

#include <cmath>
#include <limits>

namespace pellora {
namespace {

std::uint8_t dotAlpha(double intensity)
{
    return alphaOf(withOpacity(0xFF000000, intensity));
}

} // namespace

int fillEdgeInDevicePixels(const QRectF& box, double fill, double devicePixelRatio)
{
    return static_cast<int>(std::lround((box.x() + box.width() * fill) * devicePixelRatio));
}

double accentInkBoundary(const QRectF& box, int fillEdge, double devicePixelRatio)
{
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    if (fillEdge <= fillEdgeInDevicePixels(box, 0, devicePixelRatio))
        return -kInfinity;
    if (fillEdge >= fillEdgeInDevicePixels(box, 1, devicePixelRatio))
        return kInfinity;
    return fillEdge;
}

VisibleFrame visibleFrame(const MeterFrame& frame, double devicePixelRatio)
{
    VisibleFrame visible;
    for (const Readout readout : kReadouts) {
        const ReadoutFrame& parts = frame.readouts[readout];
        visible.readouts[readout] = {
            dotAlpha(parts.dotIntensity), parts.dotIntensity > kGlowThreshold,
            fillEdgeInDevicePixels(frame.layout.wordmark[readout], parts.fill, devicePixelRatio)};
    }
    return visible;
}

namespace {

// The nearer of two candidate steps that lie beyond current in the direction of target.
std::optional<double> nearer(std::optional<double> a, std::optional<double> b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    return std::abs(*a) < std::abs(*b) ? a : b;
}

// The step at value, as a distance from current, if it lies ahead of current and not past target.
// Halves round up, so going down a value on the boundary itself is about to change.
std::optional<double> stepWithin(double value, double current, double target)
{
    const double distance = value - current;
    if (target > current ? (distance > 0 && value <= target) : (distance <= 0 && value >= target))
        return distance;
    return std::nullopt;
}

} // namespace

std::optional<double> nextDotStep(double current, double target)
{
    // lround turns 255 * intensity into the next alpha byte halfway between two bytes.
    const double byte = std::round(255 * current);
    const double boundary = target > current ? (byte + 0.5) / 255 : (byte - 0.5) / 255;
    const auto step =
        nearer(stepWithin(boundary, current, target), stepWithin(kGlowThreshold, current, target));
    return step ? std::optional<double>(current + *step) : std::nullopt;
}

std::optional<double> nextFillStep(const QRectF& box, double current, double target, double devicePixelRatio)
{
    if (box.width() <= 0)
        return std::nullopt;
    const int edge = fillEdgeInDevicePixels(box, current, devicePixelRatio);
    const double boundaryPixels = target > current ? edge + 0.5 : edge - 0.5;
    const double boundary = (boundaryPixels / devicePixelRatio - box.x()) / box.width();
    const auto step = stepWithin(boundary, current, target);
    return step ? std::optional<double>(current + *step) : std::nullopt;
}

} // namespace pellora
