#pragma once

#include <chrono>
#include <cstdint>

namespace pellora {

// A monotonic millisecond clock; injected so tests can step time instead of sleeping.
class MonotonicClock
{
public:
    virtual ~MonotonicClock() = default;
    virtual std::int64_t nowMs() const = 0;
};

class SteadyClock final : public MonotonicClock
{
public:
    std::int64_t nowMs() const override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
};

} // namespace pellora
