/*
 * Replaces a colour's alpha byte, keeping its red, green and blue bits.
 */
#include "app/core/meter/argb.h"

#include <algorithm>
#include <cmath>

namespace pellora {

Argb withOpacity(Argb colour, double opacity)
{
    // NaN would pass through clamp, so it becomes 0 first.
    const double limited = std::clamp(std::isnan(opacity) ? 0.0 : opacity, 0.0, 1.0);
    const auto alpha = static_cast<Argb>(std::lround(255.0 * limited));
    return (colour & 0x00FFFFFFu) | (alpha << 24);
}

} // namespace pellora
