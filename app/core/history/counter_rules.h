#pragma once

#include "app/core/history/usage_types.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace pellora::history {

// What a counter moved between two readings. A counter that falls was reset (a driver reload, a
// reboot): its new value is the traffic since the reset. A fall is never taken for a wrap.
std::uint64_t counterGrowth(std::uint64_t previous, std::uint64_t current);

// Whether a delta is more than the link can have carried in that time: 1.5 times its speed where
// the speed is known (megabits per second, as /sys/class/net/NAME/speed gives it), else 5 GiB/s.
// Such a delta is a counter glitch and is dropped.
bool exceedsLink(std::uint64_t delta, double seconds, std::optional<double> linkMegabitsPerSecond);

// Whether /sys/class/net/NAME/addr_assign_type says the hardware address is permanent ("0"); a
// random, stolen or set address ("1", "2", "3") does not identify the interface.
bool isPermanentAddress(std::string_view addrAssignType);

// The traffic of each interface while pellora was closed, from the counters saved at its last write
// and the counters now. On the same boot that is each counter's growth since then (a counter that
// fell was reset: its value is the traffic); after a reboot the counters themselves are the traffic
// since the boot. An interface not saved before adds nothing on the same boot (its counters may hold
// traffic from before history was kept) and its counters after a reboot; one gone adds nothing. Each
// interface with traffic gets one span from the saved time to now (a clock now before it gives an
// empty span at the saved time). Nothing was saved: no spans.
std::vector<CatchUpSpan> catchUpSpans(const std::optional<SavedCounters>& saved, std::string_view bootId,
                                      std::span<const CounterReading> now, std::int64_t utcNow);

} // namespace pellora::history
