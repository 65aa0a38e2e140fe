#pragma once

#include "app/core/history/usage_store.h"
#include "app/core/history/usage_types.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>

namespace pellora::history {

// Gathers the meter's per-interface traffic in memory and writes it to a UsageStore once a minute.
// Times are UTC seconds since the epoch from the wall clock; measured time comes from the meter's
// own monotonic clock, so a wall-clock jump changes only which minute traffic lands in.
//
// Use:
//   UsageRecorder recorder(store, readBootId(), say);
//   recorder.catchUp(counters, utcNow);              // once, at start, before the first add
//   each sample tick:
//     recorder.add(identity, rxDelta, txDelta, measuredSeconds, utcNow, linkMbps);  // per interface
//     recorder.noteCounters(counters);               // the raw counters those deltas led to
//     recorder.flushIfDue(utcNow);                   // writes when a new minute has begun
//   at quit, on a signal, before suspend:
//     recorder.flush(utcNow);
//
// Every write is one transaction holding the minute rows, their quarter-hours and the last counters
// with the boot id, so after a crash catchUp on the same boot finds whatever was not yet written in
// the counters' growth. A write that fails (busy, full disk, folder not writable) keeps everything in
// memory for the next one; `say` gets one line when writing starts to fail and one when it recovers
// (not for a busy database), and one for an interface's first delta that exceeds its link.
//
// A wall clock that goes back never puts traffic before the newest minute already used: it goes to
// that minute, whose measured time the store caps at 60 s, so no minute is counted twice and no row
// is negative. A clock that jumps forward leaves the minutes between without rows: a gap.
class UsageRecorder final
{
public:
    using Say = std::function<void(const std::string& line)>;

    UsageRecorder(UsageStore& store, std::string bootId, Say say);

    // Stores, as one span per interface from the last write to now, the traffic while pellora was
    // closed (catchUpSpans), and saves the counters now. Returns whether that write succeeded; when
    // it did not, the spans wait in memory like any other traffic.
    bool catchUp(std::span<const CounterReading> counters, std::int64_t utcNow);

    // One interface's traffic over measuredSeconds ending at utcNow. A delta that exceeds what its
    // link can carry (exceedsLink) is dropped; returns whether the traffic was kept.
    bool add(const InterfaceIdentity& interface, std::uint64_t rxDelta, std::uint64_t txDelta,
             double measuredSeconds, std::int64_t utcNow, std::optional<double> linkMegabitsPerSecond = {});

    // The counters the deltas so far lead to; saved with the next write.
    void noteCounters(std::span<const CounterReading> counters);
    // History stops being kept: the next write saves no counters and no boot, so that no later start,
    // on this boot or after a reboot, catches up the time it was not kept.
    void stopKeeping();

    // Writes when utcNow is in a later minute than the last write (or attempt); returns whether
    // something was written.
    bool flushIfDue(std::int64_t utcNow);
    // Writes what is held now.
    bool flush(std::int64_t utcNow);

    // Whether traffic waits to be written.
    bool holdsUnwritten() const { return !minutes_.empty() || !spans_.empty(); }

private:
    struct Amount
    {
        std::uint64_t received = 0;
        std::uint64_t sent = 0;
        std::int64_t measuredMs = 0;
    };

    void remember(const InterfaceIdentity& interface);

    UsageStore& store_;
    std::string bootId_;
    Say say_;
    std::map<std::string, InterfaceIdentity> interfaces_;            // by key
    std::map<std::pair<std::int64_t, std::string>, Amount> minutes_; // by minute start and key
    std::vector<CatchUpSpan> spans_;
    std::vector<CounterReading> counters_;
    std::set<std::string> overLinkReported_;
    std::optional<std::int64_t> newestMinute_; // the latest minute traffic was put in
    std::optional<std::int64_t> lastAttemptMinute_;
    bool failing_ = false;
    bool stopped_ = false;
};

} // namespace pellora::history
