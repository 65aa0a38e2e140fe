#pragma once

#include "app/impl/sampling/meter_services.h"

#include "tests/support/fake_clock.h"
#include "tests/support/fake_counter_source.h"
#include "tests/support/fake_sample_timer.h"

#include <memory>

namespace pellora::testing {

// A stepped clock, sampling timers that tick on it and one gated fake counter source, wired as the
// meter's services.
struct FakeMeterServices
{
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<FakeTimers> timers = std::make_shared<FakeTimers>(clock);
    std::shared_ptr<FakeCounterSource> source = std::make_shared<FakeCounterSource>();

    MeterServices services() const
    {
        return {.clock = clock, .source = source, .makeSampleTimer = timers->factory()};
    }
    // Moves time on by ms, firing the sampling ticks that fall due.
    void advance(std::int64_t ms) const { timers->advance(ms); }
};

} // namespace pellora::testing
