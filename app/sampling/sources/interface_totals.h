#pragma once

#include "app/sampling/counter_sample.h"
#include "app/sampling/interface_choice.h"
#include "app/sampling/sources/aligned_listing.h"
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
    // What the last successful read saw of an interface.
    struct Tracked
    {
        std::int64_t received = 0;
        std::int64_t sent = 0;
        bool counted = false; // that read counted it
    };

    std::vector<std::string> namesWhere(bool countedOnly) const;

    InterfaceChoice choice_;
    NameSet chosen_;
    AlignedListing<Tracked> tracked_; // the interfaces of the last successful read
    bool started_ = false;            // a read has succeeded
    CounterSample total_;
    std::vector<char> counted_; // whether each reading counts, reused by every read
};

} // namespace pellora
