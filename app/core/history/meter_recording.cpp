/*
 * Turns successive counter reads into traffic for the recorder and a running figure for today.
 * Both kinds of read go through take, which compares each reading with the previous read's and
 * then remembers the new one, so reads must arrive in the order they were taken. The first read
 * sets the baseline and catches up; later ones add growth and write when a flush is due.
 */
#include "app/core/history/meter_recording.h"

#include "app/core/history/counter_rules.h"

#include <algorithm>

namespace pellora::history {

MeterRecording::MeterRecording(UsageStore& store, std::string bootId, UsageRecorder::Say say,
                               SysfsInterfaces sysfs, LocalCalendar calendar, StoredToday storedToday)
    : recorder_(store, std::move(bootId), std::move(say)), sysfs_(std::move(sysfs)),
      calendar_(std::move(calendar)), storedToday_(std::move(storedToday))
{
}

bool MeterRecording::record(std::span<const CountedInterface> counted, std::int64_t utcNow,
                            std::int64_t nowUs)
{
    return take(counted, true, utcNow, nowUs);
}

bool MeterRecording::recordTotal(const std::string& sourceName, std::uint64_t received, std::uint64_t sent,
                                 std::int64_t utcNow, std::int64_t nowUs)
{
    // Borrows sourceName only for the length of the call; take copies the name into its own
    // strings.
    const CountedInterface total{sourceName, 0, received, sent};
    return take({&total, 1}, false, utcNow, nowUs);
}

// Points into known_, so the result must not be used after take swaps the vectors.
const MeterRecording::Known* MeterRecording::known(std::string_view name, int index) const
{
    const auto found = std::find_if(known_.begin(), known_.end(),
                                    [&](const Known& k) { return k.name == name && k.index == index; });
    return found != known_.end() ? &*found : nullptr;
}

bool MeterRecording::take(std::span<const CountedInterface> counted, bool fromSystem, std::int64_t utcNow,
                          std::int64_t nowUs)
{
    // Meaningless on the first read, when lastUs_ is still 0, but known_ is empty then and nothing
    // uses it.
    const double seconds = static_cast<double>(nowUs - lastUs_) / 1e6;
    // next_ still holds entries from an earlier read, so both branches below must set every field.
    next_.resize(counted.size());
    counters_.resize(counted.size());
    for (std::size_t i = 0; i < counted.size(); ++i) {
        const CountedInterface& reading = counted[i];
        Known& now = next_[i];
        if (const Known* before = known(reading.name, reading.index)) {
            now = *before;
            const std::uint64_t received = counterGrowth(before->received, reading.received);
            const std::uint64_t sent = counterGrowth(before->sent, reading.sent);
            // Today's figure grows only when the recorder accepts the growth, so a refused delta
            // appears in neither.
            if (started_ &&
                recorder_.add(now.identity, received, sent, seconds, utcNow, now.linkMegabitsPerSecond))
                countToday(received, sent, seconds, utcNow);
        } else {
            // A new interface only sets a baseline: first seen at 5000 bytes and then at 5200, it
            // adds 200. One absent from a single read starts over this way, because known_ holds
            // just the last read.
            now.name = reading.name;
            now.index = reading.index;
            now.identity = fromSystem ? sysfs_.identity(now.name) : InterfaceIdentity{now.name, {}};
            now.linkMegabitsPerSecond =
                fromSystem ? sysfs_.linkMegabitsPerSecond(now.name) : std::optional<double>();
        }
        // Updated even when the growth was refused, so the next read does not count it again.
        now.received = reading.received;
        now.sent = reading.sent;
        // Assigned field by field, which reuses the last read's strings.
        counters_[i].interface = now.identity;
        counters_[i].received = reading.received;
        counters_[i].sent = reading.sent;
    }
    // Only after the loop, which looks up the previous read in known_.
    known_.swap(next_);
    lastUs_ = nowUs;

    if (!started_) {
        started_ = true;
        const bool wrote = recorder_.catchUp(counters_, utcNow);
        if (storedToday_) {
            // Called for its side effect of setting the day's bounds. It has to precede the
            // assignment, since countToday clears today_ when the day changes.
            countToday(0, 0, 0, utcNow);
            today_ = storedToday_(utcNow);
        }
        return wrote;
    }
    // Before the flush, so that the counters match the traffic already added.
    recorder_.noteCounters(counters_);
    if (!recorder_.flushIfDue(utcNow))
        return false;
    if (fromSystem) {
        for (Known& interface : known_)
            interface.linkMegabitsPerSecond = sysfs_.linkMegabitsPerSecond(interface.name);
    }
    return true;
}

bool MeterRecording::flush(std::int64_t utcNow)
{
    return recorder_.flush(utcNow);
}

bool MeterRecording::stop(std::int64_t utcNow)
{
    // Before the flush, so that this last write already leaves the counters out.
    recorder_.stopKeeping();
    return recorder_.flush(utcNow);
}

void MeterRecording::countToday(std::uint64_t received, std::uint64_t sent, double seconds,
                                std::int64_t utcNow)
{
    // Both bounds are tested, so a clock set back to an earlier day also starts afresh. They begin
    // at 0 and 0, which makes the first call set them.
    if (utcNow < todayFromUtc_ || utcNow >= todayUntilUtc_) {
        const QDate date = calendar_.dateOf(utcNow);
        todayFromUtc_ = calendar_.startOf(date);
        todayUntilUtc_ = calendar_.startOf(date.addDays(1));
        today_ = {};
    }
    // A negative interval counts as no time; 1.5 seconds become 1500 ms.
    today_ += {received, sent, std::llround(std::max(seconds, 0.0) * 1000)};
}

UsageTotals MeterRecording::today(std::int64_t utcNow) const
{
    // After midnight this gives zero even before the next read has moved the bounds.
    return utcNow >= todayFromUtc_ && utcNow < todayUntilUtc_ ? today_ : UsageTotals{};
}

} // namespace pellora::history
