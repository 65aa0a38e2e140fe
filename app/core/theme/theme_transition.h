#pragma once

#include "app/core/theme/brightness.h"

#include <cstdint>

namespace pellora {

// The linear 200 ms cross-fade between two themes. A theme's brightness cannot be blended, so it
// flips from the old to the new value at the midpoint.
class ThemeTransition
{
public:
    static constexpr std::int64_t kDurationMs = 200;
    static constexpr std::int64_t kFlipAtMs = kDurationMs / 2;

    explicit ThemeTransition(Brightness initial) : from_(initial), to_(initial) {}

    // Starts a transition toward target from whatever brightness shows at nowMs.
    void begin(Brightness target, std::int64_t nowMs);
    Brightness brightnessAt(std::int64_t nowMs) const;
    Brightness target() const { return to_; }
    // Milliseconds from nowMs until the shown brightness next changes, or -1 if it will not.
    std::int64_t msUntilFlip(std::int64_t nowMs) const;

private:
    Brightness from_;
    Brightness to_;
    std::int64_t startedAtMs_ = 0;
};

} // namespace pellora
