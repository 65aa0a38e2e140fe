#pragma once

#include "app/sampling/meter_services.h"

#include "tests/support/fake_clock.h"
#include "tests/support/fake_counter_source.h"

#include <memory>

namespace pellora::testing {

// A stepped clock and one gated fake per counter source, wired as the meter's services.
struct FakeMeterServices
{
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<FakeCounterSource> windows = std::make_shared<FakeCounterSource>();
    std::shared_ptr<FakeCounterSource> system = std::make_shared<FakeCounterSource>();
    std::shared_ptr<FakeCounterSource> android = std::make_shared<FakeCounterSource>();

    MeterServices services() const { return {clock, {windows, system, android}}; }
};

} // namespace pellora::testing
