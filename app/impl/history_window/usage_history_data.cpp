/*
 * Answers the usage history window's questions from a stored database. open() finds the file, gets
 * a reader from the history module and caches the list of interfaces; the queries after it turn
 * the filter into row ids and the period into UTC bounds or local dates, read the rows and hand
 * them to the series builders. Until an open() has succeeded the cached list is empty, so the
 * queries find no ids and return before they touch the reader, which may still be null.
 */
#include "app/impl/history_window/usage_history_data.h"

#include "app/core/history/billing_cycle.h"
#include "app/core/history/usage_series.h"

#include <QFileInfo>

#include <algorithm>

namespace pellora::history {

struct UsageHistoryData::Reading
{
    // In the initialiser billingDay is the int parameter, which hides the member. A day that
    // BillingDay::of refuses becomes a default BillingDay instead of an error.
    Reading(QString path, QTimeZone zone, int billingDay, HistoryModuleSource history)
        : path(std::move(path)), calendar(std::move(zone)),
          billingDay(BillingDay::of(billingDay).value_or(BillingDay())), history(std::move(history))
    {
    }

    QString path;
    LocalCalendar calendar;
    BillingDay billingDay;
    HistoryModuleSource history;
    // Made at the first opening of a database that exists, so that without one SQLite stays unloaded.
    std::unique_ptr<UsageReader> reader;
    // Filled by open() and read by idsOf; a non-empty list implies that reader is set.
    std::vector<StoredInterface> stored;

    // An empty result means that nothing matches, whereas empty keys in the filter mean every
    // interface. Callers therefore stop on an empty result and don't pass it to the reader.
    std::vector<std::int64_t> idsOf(const InterfaceFilter& filter) const
    {
        std::vector<std::int64_t> ids;
        for (const StoredInterface& interface : stored) {
            if (filter.keys.empty() || std::find(filter.keys.begin(), filter.keys.end(),
                                                 interface.identity.key()) != filter.keys.end())
                ids.push_back(interface.id);
        }
        return ids;
    }

    // The local days from first to last, both included, with the spans' shares.
    std::map<QDate, UsageTotals> days(QDate first, QDate last, const InterfaceFilter& filter)
    {
        const std::vector<std::int64_t> ids = idsOf(filter);
        if (ids.empty())
            return {};
        const std::int64_t from = calendar.startOf(first);
        // The end is exclusive: the start of the day after last. The calendar is asked for it, as
        // a local day lasts 23 or 25 hours when the clocks change and adding 86,400 seconds would
        // miss midnight.
        const std::int64_t until = calendar.startOf(last.addDays(1));
        return withSpans(reader->quarterDays(from, until, calendar, ids), reader->spans(from, until, ids),
                         calendar);
    }
};

UsageHistoryData::UsageHistoryData(QString databasePath, QTimeZone zone, int billingDay,
                                   const HistoryModuleSource& history)
    : reading_(std::make_unique<Reading>(std::move(databasePath), std::move(zone), billingDay, history))
{
}

UsageHistoryData::~UsageHistoryData() = default;

UsageHistoryData::Opening UsageHistoryData::open()
{
    if (!QFileInfo::exists(reading_->path))
        return Opening::absent;
    // The reader is kept over repeated calls. A module that can't be had leaves it null, so the
    // next call tries again.
    if (!reading_->reader) {
        std::string why;
        const HistoryModule* module = reading_->history(why);
        if (!module)
            return Opening::failed;
        reading_->reader = module->reader(ReaderUse::report);
    }
    switch (reading_->reader->open(reading_->path)) {
    case UsageReader::Opening::opened:
        break;
    case UsageReader::Opening::absent:
        return Opening::absent;
    case UsageReader::Opening::damaged:
        return Opening::damaged;
    // The caller isn't told of a newer database apart; it counts as one that can't be opened.
    case UsageReader::Opening::newer:
    case UsageReader::Opening::failed:
        return Opening::failed;
    }
    // The first read belongs to opening: an error in it comes back as a result, not as an
    // exception.
    try {
        reading_->stored = reading_->reader->interfaces();
        return Opening::opened;
    } catch (const UsageReadError& error) {
        return error.damaged() ? Opening::damaged : Opening::failed;
    }
}

std::vector<InterfaceIdentity> UsageHistoryData::interfaces()
{
    // Comes from the list open() cached, without reading the database again.
    std::vector<InterfaceIdentity> result;
    for (const StoredInterface& interface : reading_->stored)
        result.push_back(interface.identity);
    return result;
}

graph::GraphSeries UsageHistoryData::day(std::int64_t utcNow, const InterfaceFilter& filter)
{
    // Rounds down to a whole minute, before 1970 too, leaving out the minute still running. With
    // 60 seconds to the minute, 125 gives 120; -5 has the remainder -5, which becomes 55, and so
    // gives -60.
    const std::int64_t until = utcNow - (utcNow % kMinuteSeconds + kMinuteSeconds) % kMinuteSeconds;
    const std::int64_t from = until - 86'400;
    const std::vector<std::int64_t> ids = reading_->idsOf(filter);
    // The series still spans the 24 hours, just without rows.
    if (ids.empty())
        return minuteSeries(from, until, {}, {});
    return minuteSeries(from, until, reading_->reader->minutes(from, until, ids),
                        reading_->reader->spans(from, until, ids));
}

graph::GraphSeries UsageHistoryData::cycle(std::int64_t utcNow, int cyclesBack, const InterfaceFilter& filter)
{
    const QDate today = reading_->calendar.dateOf(utcNow);
    BillingCycle shown = cycleContaining(today, reading_->billingDay);
    // cyclesBack counts down into the past: -2 steps back twice, while 0 or a positive number
    // stays at the current cycle.
    for (int i = 0; i < -cyclesBack; ++i)
        shown = previousCycle(shown, reading_->billingDay);
    // Days to come aren't read: the current cycle stops at today, a past one at its own end. The
    // builder gets the cycle's true end as well.
    const QDate last = std::min(shown.last, today);
    return dayBars(shown.first, last, shown.last, reading_->days(shown.first, last, filter),
                   reading_->calendar);
}

graph::GraphSeries UsageHistoryData::year(std::int64_t utcNow, const InterfaceFilter& filter)
{
    const QDate today = reading_->calendar.dateOf(utcNow);
    // Goes to the first of the month before stepping, so that no month is too short for the day.
    // On 15 March 2024 the range is 1 April 2023 to 31 March 2024, twelve whole months.
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(-11);
    const QDate last = QDate(today.year(), today.month(), 1).addMonths(1).addDays(-1);
    return monthBars(first, last, reading_->days(first, last, filter), reading_->calendar);
}

UsageTotals UsageHistoryData::today(std::int64_t utcNow, const InterfaceFilter& filter)
{
    const QDate today = reading_->calendar.dateOf(utcNow);
    return totalBetween(reading_->days(today, today, filter), today, today);
}

UsageHistoryData::CycleUsage UsageHistoryData::currentCycle(std::int64_t utcNow,
                                                            const InterfaceFilter& filter)
{
    const BillingCycle cycle = cycleAt(utcNow, reading_->calendar, reading_->billingDay);
    // Asks up to the cycle's last day, not just today, so the totals and the dates returned cover
    // the same range.
    return {cycle.first, cycle.last,
            totalBetween(reading_->days(cycle.first, cycle.last, filter), cycle.first, cycle.last)};
}

} // namespace pellora::history
