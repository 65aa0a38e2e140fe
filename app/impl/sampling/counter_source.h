#pragma once

#include "app/parsers/counter_sample.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace pellora {

// One way of reading the cumulative counters. A read swallows every failure and yields no sample.
class CounterSource
{
public:
    virtual ~CounterSource() = default;

    // Completes once the read has finished; nullopt when it failed in any way.
    virtual QCoro::Task<std::optional<CounterSample>> read() = 0;
};

} // namespace pellora
