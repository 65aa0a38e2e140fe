#pragma once

#include "app/core/monotonic_clock.h"
#include "app/sampling/counter_source.h"

#include <memory>

namespace toolkit {
class BinaryMessenger;
}

namespace pellora {

// The three ways of reading the counters; the tick handler picks one.
struct CounterSources
{
    std::shared_ptr<CounterSource> windows; // the PowerShell pipeline
    std::shared_ptr<CounterSource> system;  // the operating system's own interface counters
    std::shared_ptr<CounterSource> android; // the native provider behind the method channel
};

// What the meter reaches for; injected so tests can drive time and counters.
struct MeterServices
{
    std::shared_ptr<const MonotonicClock> clock;
    CounterSources sources;

    // The real clock and sources; the channel source talks through messenger.
    static MeterServices platformDefaults(toolkit::BinaryMessenger& messenger);
};

} // namespace pellora
