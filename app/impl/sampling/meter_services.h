#pragma once

#include "app/core/monotonic_clock.h"
#include "app/impl/sampling/counter_source.h"
#include "app/impl/sampling/interface_selection.h"
#include "app/impl/sampling/sample_timer.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace toolkit {
class MessageRouter;
}

namespace pellora {

class LiveHistory;

namespace history {
class UsageRecording;
}

// What the meter reaches for; injected so tests can drive time, ticks and counters.
struct MeterServices
{
    std::shared_ptr<const MonotonicClock> clock;
    // The one source every tick reads.
    std::shared_ptr<CounterSource> source{};
    // The same source's choice of interfaces; null for a source that gives one total for all.
    std::shared_ptr<InterfaceSelection> interfaces{};
    // Makes the sampling timer when the meter is mounted.
    std::function<std::unique_ptr<SampleTimer>()> makeSampleTimer = defaultSampleTimer;
    // Told of each successful read while the usage history is kept; null where it is never kept.
    std::shared_ptr<history::UsageRecording> history{};
    // Given every rate the meter publishes; null where nothing shows the live minutes.
    std::shared_ptr<LiveHistory> live{};
    // The wall clock in seconds since the epoch, for what is kept and shown by the time of day.
    std::function<std::int64_t()> utcNow = systemUtcNow;

    // The real clock and timer, and the source this host reads: on a desktop the one the build chose,
    // elsewhere the native provider behind the stats channel on router.
    static MeterServices platformDefaults(bool isDesktop, toolkit::MessageRouter& router);
    static std::unique_ptr<SampleTimer> defaultSampleTimer();
    static std::int64_t systemUtcNow();
};

} // namespace pellora
