#pragma once

#include <chrono>
#include <cstdint>

namespace pellora {

// A monotonic clock; injected so tests can step time instead of sleeping.
class MonotonicClock
{
public:
    virtual ~MonotonicClock() = default;

    virtual std::int64_t nowUs() const = 0;
    std::int64_t nowMs() const { return nowUs() / 1000; }
};

class SteadyClock final : public MonotonicClock
{
public:
    std::int64_t nowUs() const override
    {
        using namespace std::chrono;
        return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    }
};

} // namespace pellora
