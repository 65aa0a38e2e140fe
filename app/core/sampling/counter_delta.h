#pragma once

#include <algorithm>
#include <cstdint>

namespace pellora {

// What a counter grew by from last to current; a falling counter (a reset, a wrap, an interface
// gone) counts as no growth.
constexpr std::uint64_t growth(std::uint64_t current, std::uint64_t last)
{
    return current > last ? current - last : 0;
}

// The same for totals kept as int64, at most INT64_MAX. Unsigned subtraction, which wraps to the
// true difference, keeps hostile totals free of signed overflow.
constexpr std::int64_t positiveDelta(std::int64_t current, std::int64_t last)
{
    if (current <= last)
        return 0;
    const auto delta = static_cast<std::uint64_t>(current) - static_cast<std::uint64_t>(last);
    return static_cast<std::int64_t>(std::min<std::uint64_t>(delta, INT64_MAX));
}

} // namespace pellora
