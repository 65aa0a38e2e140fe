#pragma once

#include <cstdint>

namespace pellora {

// One reading of the cumulative byte counters; only the difference between two readings means anything.
struct CounterSample
{
    std::int64_t received = 0;
    std::int64_t sent = 0;

    friend bool operator==(const CounterSample&, const CounterSample&) = default;
};

} // namespace pellora
