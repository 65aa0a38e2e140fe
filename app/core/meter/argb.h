#pragma once

#include <cstdint>

namespace pellora {

// A 32-bit 0xAARRGGBB colour.
using Argb = std::uint32_t;

// X at opacity p: the alpha byte becomes 255 * p rounded half away from zero; p is limited to [0, 1].
Argb withOpacity(Argb colour, double opacity);

constexpr std::uint8_t alphaOf(Argb colour)
{
    return static_cast<std::uint8_t>(colour >> 24);
}

} // namespace pellora
