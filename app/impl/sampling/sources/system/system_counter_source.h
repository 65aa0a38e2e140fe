#pragma once

#include "app/core/monotonic_clock.h"
#include "app/core/sampling/interface_totals.h"
#include "app/impl/sampling/counter_source.h"
#include "app/impl/sampling/interface_selection.h"
#include "app/impl/sampling/sources/system/system_counter_reader.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace pellora {

// Counters straight from the operating system through a SystemCounterReader, as one running total
// over the chosen interfaces (see InterfaceTotals): interfaces that come and go, or a change of
// choice, make no spike and no dip.
class SystemCounterSource final : public CounterSource, public InterfaceSelection
{
public:
    // Uses the reader of the platform this build targets. The clock times the reads (see
    // InterfaceTotals).
    explicit SystemCounterSource(std::shared_ptr<const MonotonicClock> clock);
    SystemCounterSource(std::unique_ptr<SystemCounterReader> reader,
                        std::shared_ptr<const MonotonicClock> clock);

    QCoro::Task<std::optional<CounterSample>> read() override;

    // Every interface the last successful read listed, loopback and virtual ones included, sorted:
    // the names a user can choose from. Built on each call.
    std::vector<std::string> seenInterfaces() const override;
    // The interfaces the last successful read counted, sorted. Built on each call.
    std::vector<std::string> countedInterfaces() const override;

    // Each interface of the last read with what it moved since the read before (see
    // InterfaceReading), counted or not; none after a failed read. Valid until the next read.
    std::span<const InterfaceReading> interfaceReadings() const { return readings_; }
    // Whether the last read counted interfaceReadings()[index].
    bool counted(std::size_t index) const { return totals_.counted(index); }

    const InterfaceChoice& interfaceChoice() const;
    // Automatic (the platform's rule) by default. Takes effect at the next read, which counts only
    // traffic after the change.
    void choose(const InterfaceChoice& choice) override;

private:
    std::unique_ptr<SystemCounterReader> reader_;
    std::shared_ptr<const MonotonicClock> clock_;
    InterfaceTotals totals_;
    std::span<const InterfaceReading> readings_;
};

} // namespace pellora
