#pragma once

#include "app/core/monotonic_clock.h"
#include "app/core/sampling/interface_choice.h"
#include "app/core/sampling/interface_reading.h"
#include "app/core/sampling/name_lookup.h"
#include "app/parsers/counter_sample.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pellora {

// Turns reads of per-interface counters into one rising total. The first read gives the sum of the
// counted interfaces; after that each counted interface adds only what it moved since the previous
// read (its deltas, see InterfaceDeltas), and only if that read counted it too. So an interface that joins
// (plugged in, renamed, newly chosen) adds from its next read on, one that leaves takes nothing away, and a
// counter that falls (a driver reset) adds 0 for that interface and direction alone. A name whose index
// changed (interfaces that traded names, or another interface made under it) is another interface: it starts
// from its own counters and adds from its next read on. An interface that moved more than the rate ceiling
// allows for the time between the two reads adds nothing for that read and counts on from its new counters.
//
// The total is kept modulo 2^63, so it never overflows. Where it wraps the estimator sees one
// falling total, which it takes as a reset (a rate of 0 for that interval), never as a spike.
class InterfaceTotals final
{
public:
    // The clock times the reads, for the ceiling.
    explicit InterfaceTotals(const MonotonicClock& clock);

    // The next total, from readings whose deltas are filled in.
    CounterSample add(std::span<const InterfaceReading> readings);

    // Takes effect from the next read; interfaces it starts counting add from the read after.
    void choose(const InterfaceChoice& choice);
    const InterfaceChoice& choice() const { return choice_; }

    // The names the last successful read listed, sorted.
    std::vector<std::string> listedNames() const;
    // The names the last successful read counted, sorted.
    std::vector<std::string> countedNames() const;
    // Whether the last read counted its reading at index.
    bool counted(std::size_t index) const { return counts_[index] != 0; }

private:
    const MonotonicClock& clock_;
    InterfaceChoice choice_;
    NameSet chosen_;
    std::vector<std::string> listed_; // the names of the last read, in its order
    NameSet counted_;                 // those it counted
    bool started_ = false;            // a read has been added
    std::int64_t lastReadUs_ = 0;     // when it was
    CounterSample total_;
    std::vector<char> counts_; // whether each reading counts, reused by every read
};

} // namespace pellora
