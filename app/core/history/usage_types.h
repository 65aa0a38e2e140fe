#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pellora::history {

// How the history knows an interface: by its permanent hardware address where it has one, so that a
// renamed interface keeps its history, else by its name. For a source that gives one total (the
// PowerShell and channel sources) the name is the source's and the address is empty.
struct InterfaceIdentity
{
    std::string name;
    std::string address; // permanent hardware address, or empty

    const std::string& key() const { return address.empty() ? name : address; }
    bool operator==(const InterfaceIdentity&) const = default;
};

// An interface's raw counters as the system last gave them.
struct CounterReading
{
    InterfaceIdentity interface;
    std::uint64_t received = 0;
    std::uint64_t sent = 0;
};

// Traffic of one interface in one UTC minute, or in one UTC quarter-hour when read back.
struct UsageRow
{
    std::int64_t startUtc = 0; // seconds since the epoch, a whole minute (or quarter-hour)
    std::string key;           // InterfaceIdentity::key
    std::uint64_t received = 0;
    std::uint64_t sent = 0;
    std::int64_t measuredMs = 0; // how much of the row's time was actually measured
};

// Traffic that happened while nothing measured (pellora closed), between two moments: its bytes
// count in every total, its time is not measured time.
struct CatchUpSpan
{
    std::string key;
    std::int64_t startUtc = 0;
    std::int64_t endUtc = 0; // not before startUtc
    std::uint64_t received = 0;
    std::uint64_t sent = 0;
};

// The counters saved with the last write, and the boot they belong to.
struct SavedCounters
{
    std::string bootId;
    std::int64_t savedAtUtc = 0;
    std::vector<CounterReading> counters;
};

// What one write stores, in one transaction.
struct UsageBatch
{
    std::vector<InterfaceIdentity> interfaces; // every interface the rows, spans or counters name
    std::vector<UsageRow> minutes;             // added to the minute rows and to their quarter-hours
    std::vector<CatchUpSpan> spans;
    SavedCounters counters;              // replace the saved ones
    std::int64_t keepMinutesFromUtc = 0; // minute rows that start before it are removed
};

} // namespace pellora::history
