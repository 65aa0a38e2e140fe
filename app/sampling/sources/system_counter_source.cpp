#include "app/sampling/sources/system_counter_source.h"

#include <utility>

namespace pellora {

SystemCounterSource::SystemCounterSource() : SystemCounterSource(makeSystemCounterReader()) {}

SystemCounterSource::SystemCounterSource(std::unique_ptr<SystemCounterReader> reader)
    : reader_(std::move(reader))
{
}

QCoro::Task<std::optional<CounterSample>> SystemCounterSource::read()
{
    // The read is synchronous and quick, so the task completes without suspending.
    co_return reader_ ? reader_->read() : std::nullopt;
}

} // namespace pellora
