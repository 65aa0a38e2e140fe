#pragma once

#include "app/core/monotonic_clock.h"

namespace pellora::testing {

// A clock that moves only when the test says so.
class FakeClock final : public MonotonicClock
{
public:
    std::int64_t nowMs() const override { return nowMs_; }
    void advance(std::int64_t ms) { nowMs_ += ms; }

private:
    std::int64_t nowMs_ = 1'000'000;
};

} // namespace pellora::testing
