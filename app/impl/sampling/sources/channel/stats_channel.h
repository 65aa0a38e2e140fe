#pragma once

namespace pellora {

// The method channel on which the native side answers kGetTrafficStats with a list whose first two
// elements are the cumulative received and sent byte counts, as 64-bit integers.
inline constexpr const char* kStatsChannelName = "io.pellora.pellora/stats";
inline constexpr const char* kGetTrafficStats = "getTrafficStats";

} // namespace pellora
