#include "app/sampling/sources/interface_totals.h"

#include "app/sampling/counter_delta.h"

#include <algorithm>
#include <utility>

namespace pellora {

std::optional<CounterSample> InterfaceTotals::add(std::span<const InterfaceReading> readings)
{
    if (!tracked_.lineUp(readings))
        return std::nullopt;
    const std::span<Tracked> lined = tracked_.states();

    // First pass: add up, changing nothing a failed read must leave alone.
    counted_.resize(readings.size());
    const bool automatic = choice_.automatic();
    CounterSample total = total_;
    for (std::size_t i = 0; i < readings.size(); ++i) {
        const InterfaceReading& reading = readings[i];
        const bool counted = automatic ? reading.automatic : chosen_.contains(reading.name);
        counted_[i] = counted;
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

    for (std::size_t i = 0; i < readings.size(); ++i)
        lined[i] = {readings[i].received, readings[i].sent, counted_[i] != 0};
    // Interfaces gone since are forgotten.
    tracked_.keep();
    started_ = true;
    total_ = total;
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
