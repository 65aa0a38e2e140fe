#pragma once

#include "app/parsers/counter_sample.h"

#include <optional>

namespace pellora {

// The bytes moved since the first sample: the sum of each step's growth. A counter that falls
// (an interface gone, a counter reset) adds nothing for that step and counts on from its new value.
class SessionTotals final
{
public:
    void add(CounterSample sample);
    CounterSample sinceStart() const { return moved_; }

private:
    std::optional<CounterSample> last_;
    CounterSample moved_;
};

} // namespace pellora
