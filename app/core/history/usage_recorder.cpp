/*
 * Collects traffic deltas per minute and interface in memory and hands them to the store in
 * batches. add fills minutes_, noteCounters replaces the raw counters, and flush sends both with
 * the waiting spans. Minutes and spans leave memory only after a successful write, while known
 * interfaces and counters stay and go out with each batch. catchUp must come first, since it takes
 * the newest minute from the store.
 */
#include "app/core/history/usage_recorder.h"

#include "app/core/history/counter_rules.h"

#include <algorithm>
#include <cmath>

namespace pellora::history {
namespace {

constexpr std::int64_t kMinute = 60;
constexpr std::int64_t kMinuteRowsKeptSeconds = 48 * 3600;

std::int64_t minuteOf(std::int64_t utc)
{
    // The second modulo keeps times before 1970 right: -1 gives -1 - 59 = -60, where a plain
    // remainder would give 0.
    return utc - ((utc % kMinute) + kMinute) % kMinute;
}

} // namespace

UsageRecorder::UsageRecorder(UsageStore& store, std::string bootId, Say say)
    : store_(store), bootId_(std::move(bootId)), say_(std::move(say))
{
}

bool UsageRecorder::catchUp(std::span<const CounterReading> counters, std::int64_t utcNow)
{
    newestMinute_ = store_.newestMinute();
    // The saved counters must be read before the flush below saves the present ones.
    for (CatchUpSpan& span : catchUpSpans(store_.savedCounters(), bootId_, counters, utcNow))
        spans_.push_back(std::move(span));
    noteCounters(counters);
    return flush(utcNow);
}

bool UsageRecorder::add(const InterfaceIdentity& interface, std::uint64_t rxDelta, std::uint64_t txDelta,
                        double measuredSeconds, std::int64_t utcNow,
                        std::optional<double> linkMegabitsPerSecond)
{
    if (exceedsLink(rxDelta, measuredSeconds, linkMegabitsPerSecond) ||
        exceedsLink(txDelta, measuredSeconds, linkMegabitsPerSecond)) {
        if (overLinkReported_.insert(interface.key()).second)
            say_("usage history: dropped a count on " + interface.name + " beyond what its link can carry (" +
                 std::to_string(rxDelta) + " B received, " + std::to_string(txDelta) + " B sent in " +
                 std::to_string(measuredSeconds) + " s)");
        return false;
    }
    remember(interface);
    // If the newest minute is 600 and the clock falls back to 590, whose own minute is 540, the
    // traffic still goes to 600.
    const std::int64_t minute = std::max(minuteOf(utcNow), newestMinute_.value_or(minuteOf(utcNow)));
    newestMinute_ = minute;
    Amount& amount = minutes_[{minute, interface.key()}];
    amount.received += rxDelta;
    amount.sent += txDelta;
    amount.measuredMs += std::llround(std::max(measuredSeconds, 0.0) * 1000);
    return true;
}

void UsageRecorder::noteCounters(std::span<const CounterReading> counters)
{
    counters_.assign(counters.begin(), counters.end());
    for (const CounterReading& reading : counters_)
        remember(reading.interface);
}

void UsageRecorder::stopKeeping()
{
    counters_.clear();
    stopped_ = true;
}

bool UsageRecorder::flushIfDue(std::int64_t utcNow)
{
    const std::int64_t minute = minuteOf(utcNow);
    // flush sets this minute too, so after catchUp the first tick can already compare. A clock set
    // back to another minute also leads to a write.
    if (lastAttemptMinute_ && minute == *lastAttemptMinute_)
        return false;
    if (!lastAttemptMinute_) {
        // The first tick only starts the count of minutes.
        lastAttemptMinute_ = minute;
        return false;
    }
    return flush(utcNow);
}

bool UsageRecorder::flush(std::int64_t utcNow)
{
    // Set before the outcome is known, so flushIfDue retries a failed write in another minute, not
    // on each tick.
    lastAttemptMinute_ = minuteOf(utcNow);
    UsageBatch batch;
    for (const auto& [key, interface] : interfaces_)
        batch.interfaces.push_back(interface);
    for (const auto& [where, amount] : minutes_)
        batch.minutes.push_back({where.first, where.second, amount.received, amount.sent, amount.measuredMs});
    batch.spans = spans_;
    batch.counters = {stopped_ ? std::string() : bootId_, utcNow, counters_};
    batch.keepMinutesFromUtc = std::max(utcNow, newestMinute_.value_or(utcNow)) - kMinuteRowsKeptSeconds;

    const UsageStore::WriteResult result = store_.write(batch);
    if (result != UsageStore::WriteResult::written) {
        // Other results, such as a busy database, stay silent; failing_ limits the message to one
        // per outage.
        if (result == UsageStore::WriteResult::failed && !failing_) {
            failing_ = true;
            say_("usage history cannot be written (" + store_.lastError() +
                 "); the counts are kept in memory until it can");
        }
        return false;
    }
    if (failing_) {
        failing_ = false;
        say_("usage history is written again");
    }
    // Without this the next batch would hold the same traffic again.
    minutes_.clear();
    spans_.clear();
    return true;
}

void UsageRecorder::remember(const InterfaceIdentity& interface)
{
    interfaces_[interface.key()] = interface;
}

} // namespace pellora::history
