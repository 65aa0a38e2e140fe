#pragma once

#include "app/core/monotonic_clock.h"

#include <cstdint>

namespace pellora {

// Counts the whole milliseconds that have passed on an injected monotonic clock; created stopped.
class Stopwatch
{
public:
    explicit Stopwatch(const MonotonicClock& clock) : clock_(clock) {}

    void start();
    // Sets the count to zero; a running stopwatch keeps running.
    void reset();
    std::int64_t elapsedMs() const;

private:
    const MonotonicClock& clock_;
    bool running_ = false;
    std::int64_t startedAtUs_ = 0;
};

} // namespace pellora
