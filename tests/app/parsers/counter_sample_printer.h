#pragma once

#include "app/parsers/counter_sample.h"

#include <ostream>

namespace pellora {

// Lets GoogleTest print samples in failure messages.
inline void PrintTo(const CounterSample& sample, std::ostream* os)
{
    *os << "(received " << sample.received << ", sent " << sample.sent << ")";
}

} // namespace pellora
