/*
 * Reduces a frame's continuous animation values to dot alphas, glow flags and whole-pixel fill
 * edges, so that frames can be compared by what shows.
 */
#include "app/meter/visible_frame.h"

#include "app/meter/argb.h"

#include <cmath>

namespace pellora {
namespace {

std::uint8_t dotAlpha(double intensity)
{
    return alphaOf(withOpacity(0xFF000000, intensity));
}

} // namespace

int fillEdgeInDevicePixels(const Box& box, double fill, double devicePixelRatio)
{
    // Scaled before rounding: x 10, width 50, fill 0.5 at ratio 1.5 gives 52.5, hence 53.
    return static_cast<int>(std::lround((box.x + box.width * fill) * devicePixelRatio));
}

VisibleFrame visibleFrame(const MeterFrame& frame, double devicePixelRatio)
{
    return {dotAlpha(frame.download.dotIntensity),
            dotAlpha(frame.upload.dotIntensity),
            frame.download.dotIntensity > kGlowThreshold,
            frame.upload.dotIntensity > kGlowThreshold,
            fillEdgeInDevicePixels(frame.layout.wordmarkFirst, frame.downloadFill, devicePixelRatio),
            fillEdgeInDevicePixels(frame.layout.wordmarkSecond, frame.uploadFill, devicePixelRatio)};
}

} // namespace pellora
