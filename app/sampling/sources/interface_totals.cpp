#include "app/sampling/sources/interface_totals.h"

#include "app/sampling/throughput_rates.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace pellora {
namespace {

// The total wraps at 2^63, which keeps it a non-negative int64.
constexpr std::uint64_t kTotalMask = INT64_MAX;

// What a counter grew by; a counter that fell adds nothing.
std::uint64_t growth(std::uint64_t current, std::uint64_t last)
{
    return current > last ? current - last : 0;
}

} // namespace

InterfaceTotals::InterfaceTotals(const MonotonicClock& clock) : clock_(clock) {}

std::optional<CounterSample> InterfaceTotals::add(std::span<const InterfaceReading> readings)
{
    if (!tracked_.lineUp(readings))
        return std::nullopt;
    const std::span<Tracked> lined = tracked_.states();
    const std::int64_t nowUs = clock_.nowUs();
    // The most one interface can move since the last successful read at the rate ceiling.
    const double allowance = kRateCeiling * static_cast<double>(nowUs - lastReadUs_) / 1e6;

    // First pass: add up, changing nothing a failed read must leave alone. Unsigned sums wrap.
    counted_.resize(readings.size());
    const bool automatic = choice_.automatic();
    auto received = static_cast<std::uint64_t>(total_.received);
    auto sent = static_cast<std::uint64_t>(total_.sent);
    for (std::size_t i = 0; i < readings.size(); ++i) {
        const InterfaceReading& reading = readings[i];
        const bool counted = automatic ? reading.automatic : chosen_.contains(reading.name);
        counted_[i] = counted;
        if (!counted)
            continue;
        // The first read starts the total at the sum; later ones add only what a counted
        // interface moved since a read that counted it too.
        if (!started_) {
            received += reading.received;
            sent += reading.sent;
            continue;
        }
        const Tracked& tracked = lined[i];
        if (!tracked.counted || tracked.index != reading.index)
            continue;
        const std::uint64_t movedIn = growth(reading.received, tracked.received);
        const std::uint64_t movedOut = growth(reading.sent, tracked.sent);
        // More than the ceiling allows (a counter that jumped, or another interface under the
        // name): its new counters become its baseline.
        if (static_cast<double>(movedIn) > allowance || static_cast<double>(movedOut) > allowance)
            continue;
        received += movedIn;
        sent += movedOut;
    }

    for (std::size_t i = 0; i < readings.size(); ++i)
        lined[i] = {readings[i].received, readings[i].sent, counted_[i] != 0, readings[i].index};
    // Interfaces gone since are forgotten.
    tracked_.keep();
    started_ = true;
    lastReadUs_ = nowUs;
    total_ = {static_cast<std::int64_t>(received & kTotalMask), static_cast<std::int64_t>(sent & kTotalMask)};
    return total_;
}

void InterfaceTotals::choose(const InterfaceChoice& choice)
{
    choice_ = choice;
    chosen_ = NameSet(choice_.names.begin(), choice_.names.end());
}

std::vector<std::string> InterfaceTotals::listedNames() const
{
    return namesWhere(false);
}

std::vector<std::string> InterfaceTotals::countedNames() const
{
    return namesWhere(true);
}

std::vector<std::string> InterfaceTotals::namesWhere(bool countedOnly) const
{
    std::vector<std::string> names;
    const std::span<const Tracked> tracked = tracked_.keptStates();
    for (std::size_t i = 0; i < tracked.size(); ++i) {
        if (!countedOnly || tracked[i].counted)
            names.push_back(tracked_.names()[i]);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace pellora
