#pragma once

namespace pellora {

// Bytes per second, within [0, kRateCeiling].
using ThroughputRate = double;

inline constexpr ThroughputRate kRateCeiling = 5368709120.0; // 5 GiB/s

struct ThroughputRates
{
    ThroughputRate download = 0;
    ThroughputRate upload = 0;

    friend bool operator==(const ThroughputRates&, const ThroughputRates&) = default;
};

} // namespace pellora
