#pragma once

#include "app/core/meter/meter_frame.h"

#include <cstdint>
#include <optional>

namespace pellora {

// A dot above this intensity glows.
inline constexpr double kGlowThreshold = 0.5;

// The left edge of a wordmark half's empty part, on the device pixel grid, in device pixels.
int fillEdgeInDevicePixels(const QRectF& box, double fill, double devicePixelRatio);

// The device column left of which a wordmark half's ink takes the accent, for its fill edge at
// fillEdge: minus infinity while the edge is on or before the box's first device column (an empty
// half), plus infinity on or after its last (a full half); either way the label is drawn in one
// colour and unclipped, so antialiased ink beyond the box takes that colour too.
double accentInkBoundary(const QRectF& box, int fillEdge, double devicePixelRatio);

// What of a readout's animated parts a device can show.
struct ReadoutPixels
{
    std::uint8_t dotAlpha = 0;
    bool glow = false;
    int fillEdge = 0;

    friend bool operator==(const ReadoutPixels&, const ReadoutPixels&) = default;
};

// What of the animated parts of a frame a device can show: two frames with equal visible states
// put the same pixels on screen, given the same texts and layout.
struct VisibleFrame
{
    PerReadout<ReadoutPixels> readouts;

    friend bool operator==(const VisibleFrame&, const VisibleFrame&) = default;
};

VisibleFrame visibleFrame(const MeterFrame& frame, double devicePixelRatio);

// The intensity, from current on toward target, at which a dot next looks different (its alpha
// byte or its glow changes), or nullopt if it does not before target.
std::optional<double> nextDotStep(double current, double target);

// The fill, from current on toward target, at which a wordmark half's edge next moves to another
// device pixel, or nullopt if it does not before target.
std::optional<double> nextFillStep(const QRectF& box, double current, double target, double devicePixelRatio);

} // namespace pellora
