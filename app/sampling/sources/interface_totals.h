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
    struct Tracked
    {
        std::int64_t received = 0;
        std::int64_t sent = 0;
        std::uint64_t attempt = 0;   // the last read, good or not, that listed it
        std::uint64_t listedIn = 0;  // the last successful read that listed it
        std::uint64_t countedIn = 0; // the last successful read that counted it
    };
    struct Row
    {
        Tracked* tracked;
        const InterfaceReading* reading;
        bool counted;
    };

    bool counts(const InterfaceReading& reading) const;
    std::vector<std::string> namesWhere(std::uint64_t Tracked::*read) const;

    InterfaceChoice choice_;
    NameSet chosen_;
    NameMap<Tracked> tracked_;
    std::vector<Row> rows_; // reused by every read
    CounterSample total_;
    std::uint64_t attempts_ = 0;
    std::uint64_t committed_ = 0; // the attempt of the last successful read; 0 before the first
};

} // namespace pellora
