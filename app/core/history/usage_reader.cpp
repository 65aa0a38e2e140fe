/*
 * Builds the daily usage summary from a reader, going back from the newest day only as far as
 * asked. Catch-up spans are first shared out by date; then each day's quarter-hours are read and
 * that day's part of the spans is added. Without a stored range the summary is empty.
 */
#include "app/core/history/usage_reader.h"

#include <map>
#include <set>

namespace pellora::history {

UsageSummary readUsageSummary(UsageReader& reader, const std::vector<std::int64_t>& ids,
                              const LocalCalendar& calendar, std::int64_t utcNow, const SummaryReach& reach)
{
    const QDate today = calendar.dateOf(utcNow);
    const auto range = reader.range(ids);
    if (!range)
        return UsageSummary({}, today);
    std::map<QDate, UsageTotals> caughtUp;
    for (const CatchUpSpan& span : reader.spans(ids)) {
        for (const DayUsage& day : spreadOverDays(span, calendar))
            caughtUp[day.date] += day.totals;
    }

    // Newest first, so that the reading stops once it reaches far enough.
    std::vector<DayUsage> days;
    std::set<std::pair<int, int>> months;
    // Ends at the later of the last stored start and now, so rows stamped ahead of the clock are
    // still read.
    const auto ranges = dayRanges(calendar.periods(range->first, std::max(range->second, utcNow) + 1));
    for (auto day = ranges.rbegin(); day != ranges.rend(); ++day) {
        const QDate date = dateOfDayNumber(day->dayNumber);
        const bool monthStarts = date.day() == 1;
        UsageTotals totals = reader.quarterTotals(day->fromUtc, day->untilUtc, ids);
        if (const auto spans = caughtUp.find(date); spans != caughtUp.end())
            totals += spans->second;
        if (totals.holdsData()) {
            days.push_back({date, totals});
            months.insert({date.year(), date.month()});
        }
        // Stops only on the first of a month, so that no month is cut short: with since on 15
        // March, the reading goes on to 1 March at least.
        if (monthStarts && date <= reach.since && days.size() >= reach.days && months.size() >= reach.months)
            break;
    }
    return UsageSummary(std::move(days), today);
}

} // namespace pellora::history
