#include "app/sampling/sources/interface_totals.h"

#include <algorithm>
#include <utility>

namespace pellora {

namespace {

// What a counter moved since its last value; a counter that fell was reset and adds nothing.
std::int64_t movedSince(std::int64_t previous, std::int64_t now)
{
    return now >= previous ? now - previous : 0;
}

} // namespace

std::optional<CounterSample> InterfaceTotals::add(std::span<const InterfaceReading> readings)
{
    const std::uint64_t attempt = ++attempts_;
    // First pass: find each name and add up, changing nothing a failed read must leave alone.
    rows_.clear();
    CounterSample total = total_;
    for (const InterfaceReading& reading : readings) {
        auto found = tracked_.find(reading.name);
        if (found == tracked_.end())
            found = tracked_.emplace(std::string(reading.name), Tracked{}).first;
        Tracked& tracked = found->second;
        if (tracked.attempt == attempt)
            return std::nullopt; // listed twice
        tracked.attempt = attempt;
        const bool counted = counts(reading);
        rows_.push_back({&tracked, &reading, counted});
        if (!counted)
            continue;
        // The first read starts the total at the sum; later ones add only what a counted
        // interface moved since a read that counted it too.
        CounterSample moved{reading.received, reading.sent};
        if (committed_ != 0)
            moved = tracked.countedIn == committed_ ? CounterSample{movedSince(tracked.received, reading.received),
                                                                    movedSince(tracked.sent, reading.sent)}
                                                    : CounterSample{};
        if (__builtin_add_overflow(total.received, moved.received, &total.received) ||
            __builtin_add_overflow(total.sent, moved.sent, &total.sent))
            return std::nullopt;
    }

    for (const Row& row : rows_) {
        row.tracked->received = row.reading->received;
        row.tracked->sent = row.reading->sent;
        row.tracked->listedIn = attempt;
        if (row.counted)
            row.tracked->countedIn = attempt;
    }
    // Interfaces gone since (and names left by failed reads) are forgotten.
    if (tracked_.size() > rows_.size())
        std::erase_if(tracked_, [attempt](const auto& entry) { return entry.second.listedIn != attempt; });
    committed_ = attempt;
    total_ = total;
    return total_;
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
    return namesWhere(&Tracked::listedIn);
}

std::vector<std::string> InterfaceTotals::countedNames() const
{
    return namesWhere(&Tracked::countedIn);
}

std::vector<std::string> InterfaceTotals::namesWhere(std::uint64_t Tracked::*read) const
{
    std::vector<std::string> names;
    if (committed_ == 0)
        return names;
    for (const auto& [name, tracked] : tracked_) {
        if (tracked.*read == committed_)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace pellora
