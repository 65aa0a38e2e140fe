#pragma once

#include "app/core/monotonic_clock.h"

namespace pellora::testing {

// A clock that moves only when the test says so.
class FakeClock final : public MonotonicClock
{
public:
    std::int64_t nowUs() const override { return nowUs_; }
    void advance(std::int64_t ms) { nowUs_ += ms * 1000; }
    void advanceUs(std::int64_t us) { nowUs_ += us; }

private:
    std::int64_t nowUs_ = 1'000'000'000;
};

} // namespace pellora::testing
