#pragma once

#include "app/meter/meter_frame.h"

#include <cstdint>

namespace pellora {

// A dot above this intensity glows.
inline constexpr double kGlowThreshold = 0.5;

// The left edge of a wordmark half's empty part, on the device pixel grid, in device pixels.
int fillEdgeInDevicePixels(const Box& box, double fill, double devicePixelRatio);

// What of the animated parts of a frame a device can show: two frames with equal visible states
// put the same pixels on screen, given the same texts and layout.
struct VisibleFrame
{
    std::uint8_t downloadDotAlpha = 0;
    std::uint8_t uploadDotAlpha = 0;
    bool downloadGlow = false;
    bool uploadGlow = false;
    int downloadFillEdge = 0;
    int uploadFillEdge = 0;

    friend bool operator==(const VisibleFrame&, const VisibleFrame&) = default;
};

VisibleFrame visibleFrame(const MeterFrame& frame, double devicePixelRatio);

} // namespace pellora
