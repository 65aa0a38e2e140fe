/*
 * Works out the shown brightness from the time passed in, and keeps no timer.
 */
#include "app/core/theme/theme_transition.h"

namespace pellora {

void ThemeTransition::begin(Brightness target, std::int64_t nowMs)
{
    if (target == to_)
        return;
    // Read before to_ changes: turning back to Light 40 ms into Light-to-Dark starts from Light,
    // so nothing flips.
    from_ = brightnessAt(nowMs);
    to_ = target;
    startedAtMs_ = nowMs;
}

Brightness ThemeTransition::brightnessAt(std::int64_t nowMs) const
{
    return nowMs - startedAtMs_ < kFlipAtMs ? from_ : to_;
}

std::int64_t ThemeTransition::msUntilFlip(std::int64_t nowMs) const
{
    if (brightnessAt(nowMs) == to_)
        return -1;
    return startedAtMs_ + kFlipAtMs - nowMs;
}

} // namespace pellora
