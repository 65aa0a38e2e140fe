#pragma once

#include <chrono>
#include <functional>

namespace pellora {

// The repeating timer the meter samples by; injected so tests can fire its ticks on a stepped clock.
class SampleTimer
{
public:
    virtual ~SampleTimer() = default;

    // Calls onTick every period, the first time one period after this call, never at once.
    virtual void start(std::chrono::milliseconds period, std::function<void()> onTick) = 0;
    // No tick comes after this.
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

} // namespace pellora
