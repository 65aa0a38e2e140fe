/*
 * Turns each listing from a SystemCounterReader into one running-total sample. read() keeps the
 * listing's span for interfaceReadings() and feeds it to totals_, which also holds the choice and
 * answers for the names.
 */
#include "app/impl/sampling/sources/system/system_counter_source.h"

#include <utility>

namespace pellora {

SystemCounterSource::SystemCounterSource(std::shared_ptr<const MonotonicClock> clock)
    : SystemCounterSource(makeSystemCounterReader(), std::move(clock))
{
}

// totals_ is built from *clock_, so clock_ has to be declared before it and must not be null.
SystemCounterSource::SystemCounterSource(std::unique_ptr<SystemCounterReader> reader,
                                         std::shared_ptr<const MonotonicClock> clock)
    : reader_(std::move(reader)), clock_(std::move(clock)), totals_(*clock_)
{
}

QCoro::Task<std::optional<CounterSample>> SystemCounterSource::read()
{
    // The read is synchronous and quick, so the task completes without suspending.
    const auto readings = reader_ ? reader_->read() : std::nullopt;
    // A failed read may have reused the last one's storage.
    readings_ = readings.value_or(std::span<const InterfaceReading>());
    // A failed read never reaches totals_, whose names therefore stay those of the last successful
    // read.
    co_return readings ? std::optional(totals_.add(*readings)) : std::nullopt;
}

std::vector<std::string> SystemCounterSource::seenInterfaces() const
{
    return totals_.listedNames();
}

std::vector<std::string> SystemCounterSource::countedInterfaces() const
{
    return totals_.countedNames();
}

const InterfaceChoice& SystemCounterSource::interfaceChoice() const
{
    return totals_.choice();
}

void SystemCounterSource::choose(const InterfaceChoice& choice)
{
    totals_.choose(choice);
}

} // namespace pellora
