#include "app/sampling/sources/interface_totals.h"

#include "app/sampling/counter_delta.h"

#include <algorithm>
#include <utility>

namespace pellora {

std::optional<CounterSample> InterfaceTotals::add(std::span<const InterfaceReading> readings)
{
    const bool same = listsSameNames(readings);
    if (!same && !relist(readings))
        return std::nullopt;
    std::vector<Tracked>& lined = same ? tracked_ : relisted_;

    // First pass: add up, changing nothing a failed read must leave alone.
    counted_.clear();
    CounterSample total = total_;
    for (std::size_t i = 0; i < readings.size(); ++i) {
        const InterfaceReading& reading = readings[i];
        const bool counted = counts(reading);
        counted_.push_back(counted);
        if (!counted)
            continue;
        // The first read starts the total at the sum; later ones add only what a counted
        // interface moved since a read that counted it too.
        const Tracked& tracked = lined[i];
        CounterSample moved{reading.received, reading.sent};
        if (started_)
            moved = tracked.counted ? CounterSample{positiveDelta(reading.received, tracked.received),
                                                    positiveDelta(reading.sent, tracked.sent)}
                                    : CounterSample{};
        if (__builtin_add_overflow(total.received, moved.received, &total.received) ||
            __builtin_add_overflow(total.sent, moved.sent, &total.sent))
            return std::nullopt;
    }

    for (std::size_t i = 0; i < readings.size(); ++i) {
        lined[i].received = readings[i].received;
        lined[i].sent = readings[i].sent;
        lined[i].counted = counted_[i];
    }
    // Interfaces gone since are forgotten.
    if (!same) {
        tracked_.swap(relisted_);
        positions_.swap(relistedPositions_);
    }
    started_ = true;
    total_ = total;
    return total_;
}

bool InterfaceTotals::listsSameNames(std::span<const InterfaceReading> readings) const
{
    return std::equal(
        readings.begin(), readings.end(), tracked_.begin(), tracked_.end(),
        [](const InterfaceReading& reading, const Tracked& tracked) { return reading.name == tracked.name; });
}

bool InterfaceTotals::relist(std::span<const InterfaceReading> readings)
{
    relisted_.clear();
    relistedPositions_.clear();
    for (const InterfaceReading& reading : readings) {
        if (!relistedPositions_.try_emplace(std::string(reading.name), relisted_.size()).second)
            return false; // listed twice
        const auto known = positions_.find(reading.name);
        relisted_.push_back(known != positions_.end() ? tracked_[known->second]
                                                      : Tracked{std::string(reading.name)});
    }
    return true;
}

void InterfaceTotals::choose(const InterfaceChoice& choice)
{
    choice_ = choice;
    chosen_ = NameSet(choice_.names.begin(), choice_.names.end());
}

bool InterfaceTotals::counts(const InterfaceReading& reading) const
{
    return choice_.automatic() ? reading.automatic : chosen_.contains(reading.name);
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
    for (const Tracked& tracked : tracked_) {
        if (!countedOnly || tracked.counted)
            names.push_back(tracked.name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace pellora
