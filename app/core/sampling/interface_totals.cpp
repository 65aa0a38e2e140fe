#include "app/core/sampling/interface_totals.h"

#include "app/core/sampling/throughput_rates.h"

#include <algorithm>
#include <cstdint>

namespace pellora {
namespace {

// The total wraps at 2^63, which keeps it a non-negative int64.
constexpr std::uint64_t kTotalMask = INT64_MAX;

std::vector<std::string> sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

InterfaceTotals::InterfaceTotals(const MonotonicClock& clock) : clock_(clock) {}

CounterSample InterfaceTotals::add(std::span<const InterfaceReading> readings)
{
    const std::int64_t nowUs = clock_.nowUs();
    // The most one interface can move since the last read at the rate ceiling.
    const double allowance = kRateCeiling * static_cast<double>(nowUs - lastReadUs_) / 1e6;

    counts_.resize(readings.size());
    const bool automatic = choice_.automatic();
    std::size_t countedBefore = 0; // of those counted now, how many the last read counted
    std::size_t countedNow = 0;
    // Unsigned sums wrap.
    auto received = static_cast<std::uint64_t>(total_.received);
    auto sent = static_cast<std::uint64_t>(total_.sent);
    for (std::size_t i = 0; i < readings.size(); ++i) {
        const InterfaceReading& reading = readings[i];
        const bool counts = automatic ? reading.automatic : chosen_.contains(reading.name);
        counts_[i] = counts;
        if (!counts)
            continue;
        ++countedNow;
        const bool before = counted_.contains(reading.name);
        countedBefore += before;
        // The first read starts the total at the sum; later ones add only what a counted
        // interface moved since a read that counted it too.
        if (!started_) {
            received += reading.received;
            sent += reading.sent;
            continue;
        }
        // More than the ceiling allows (a counter that jumped, or another interface under the
        // name): its new counters become its baseline.
        if (!before || !reading.continued || static_cast<double>(reading.receivedDelta) > allowance ||
            static_cast<double>(reading.sentDelta) > allowance)
            continue;
        received += reading.receivedDelta;
        sent += reading.sentDelta;
    }

    if (countedBefore != countedNow || countedNow != counted_.size()) {
        counted_.clear();
        for (std::size_t i = 0; i < readings.size(); ++i) {
            if (counts_[i])
                counted_.emplace(readings[i].name);
        }
    }
    if (!std::equal(
            readings.begin(), readings.end(), listed_.begin(), listed_.end(),
            [](const InterfaceReading& reading, const std::string& name) { return reading.name == name; })) {
        listed_.clear();
        for (const InterfaceReading& reading : readings)
            listed_.emplace_back(reading.name);
    }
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
    return sorted(listed_);
}

std::vector<std::string> InterfaceTotals::countedNames() const
{
    return sorted({counted_.begin(), counted_.end()});
}

} // namespace pellora
