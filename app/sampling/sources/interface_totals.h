#pragma once

#include "app/sampling/counter_sample.h"
#include "app/sampling/interface_choice.h"
#include "app/sampling/sources/interface_reading.h"
#include "app/sampling/sources/name_lookup.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pellora {

// Turns reads of per-interface counters into one rising total. The first read gives the sum of the
// counted interfaces; after that each counted interface adds only what it moved since the previous
// read, and only if that read counted it too. So an interface that joins (plugged in, renamed,
// newly chosen) adds from its next read on, one that leaves takes nothing away, and a counter that
// falls (a driver reset) adds 0 for that interface and direction alone.
class InterfaceTotals final
{
public:
    // The next total, or nullopt (and nothing changed) when a name is listed twice or the total
    // would pass int64.
    std::optional<CounterSample> add(std::span<const InterfaceReading> readings);

    // Takes effect from the next read; interfaces it starts counting add from the read after.
    void choose(const InterfaceChoice& choice);
    const InterfaceChoice& choice() const { return choice_; }

    // The names the last successful read listed, sorted.
    std::vector<std::string> listedNames() const;
    // The names the last successful read counted, sorted.
    std::vector<std::string> countedNames() const;

private:
    // An interface the last successful read listed.
    struct Tracked
    {
        std::string name;
        std::int64_t received = 0;
        std::int64_t sent = 0;
        bool counted = false; // that read counted it
    };

    bool counts(const InterfaceReading& reading) const;
    // True when the readings list the names of tracked_ in its order, so it lines up with them.
    bool listsSameNames(std::span<const InterfaceReading> readings) const;
    // Fills relisted_ to line up with the readings, each name keeping what tracked_ had for it;
    // false when a name is listed twice.
    bool relist(std::span<const InterfaceReading> readings);
    std::vector<std::string> namesWhere(bool countedOnly) const;

    InterfaceChoice choice_;
    NameSet chosen_;
    std::vector<Tracked> tracked_;   // in the order of the last successful read
    NameMap<std::size_t> positions_; // where each name is in tracked_
    bool started_ = false;           // a read has succeeded
    CounterSample total_;
    // Reused by every read.
    std::vector<bool> counted_;
    std::vector<Tracked> relisted_;
    NameMap<std::size_t> relistedPositions_;
};

} // namespace pellora
