/*
 * Maps UTC seconds to local days and adds usage up by day and month. LocalCalendar asks the zone
 * for dates, day starts and offsets; dayRanges cuts periods of constant offset into numbered days
 * by integer arithmetic alone. spreadOverDays walks a span from one local midnight to the next,
 * and UsageSummary merges day totals once, in its constructor, then answers from the finished
 * lists.
 */
#include "app/core/history/local_calendar.h"

#include <QDateTime>

#include <algorithm>
#include <map>
#include <utility>

namespace pellora::history {
namespace {

constexpr std::int64_t kDaySeconds = 86'400;

QDateTime utcMoment(std::int64_t utc)
{
    return QDateTime::fromSecsSinceEpoch(utc, QTimeZone::utc());
}

// bytes * part can exceed 64 bits, so it is computed in long double; the cast drops the fraction.
std::uint64_t share(std::uint64_t bytes, std::int64_t part, std::int64_t whole)
{
    return static_cast<std::uint64_t>(static_cast<long double>(bytes) * part / whole);
}

} // namespace

LocalCalendar::LocalCalendar(QTimeZone zone) : zone_(std::move(zone)) {}

QDate LocalCalendar::dateOf(std::int64_t utc) const
{
    return utcMoment(utc).toTimeZone(zone_).date();
}

std::int64_t LocalCalendar::startOf(QDate date) const
{
    // Where a clock change skips midnight, startOfDay gives the first moment that exists on that
    // date.
    return date.startOfDay(zone_).toSecsSinceEpoch();
}

std::vector<OffsetPeriod> LocalCalendar::periods(std::int64_t fromUtc, std::int64_t untilUtc) const
{
    std::vector<OffsetPeriod> result;
    if (untilUtc <= fromUtc)
        return result;
    // Starts with one period over the whole range; each transition below shortens the last period
    // and appends the rest, so the periods always meet without gaps.
    result.push_back({fromUtc, untilUtc, zone_.offsetFromUtc(utcMoment(fromUtc))});
    if (!zone_.hasTransitions())
        return result;
    // The offset at fromUtc is already taken and untilUtc is exclusive, so only transitions
    // strictly between them matter.
    for (const QTimeZone::OffsetData& transition :
         zone_.transitions(utcMoment(fromUtc + 1), utcMoment(untilUtc - 1))) {
        const std::int64_t at = transition.atUtc.toSecsSinceEpoch();
        if (at <= result.back().fromUtc || at >= untilUtc)
            continue;
        // A transition can change only the zone's abbreviation or its daylight-saving flag;
        // splitting there would give two periods with the same offset.
        if (transition.offsetFromUtc == result.back().offsetSeconds)
            continue;
        result.back().untilUtc = at;
        result.push_back({at, untilUtc, transition.offsetFromUtc});
    }
    return result;
}

std::vector<DayRange> dayRanges(const std::vector<OffsetPeriod>& periods)
{
    // Integer division truncates towards zero, which would put second -1 in day 0; it belongs to
    // day -1.
    const auto floorDiv = [](std::int64_t value, std::int64_t by) {
        return value / by - (value % by != 0 && value < 0 ? 1 : 0);
    };
    std::vector<DayRange> days;
    for (const OffsetPeriod& period : periods) {
        for (std::int64_t from = period.fromUtc; from < period.untilUtc;) {
            const std::int64_t day = floorDiv(from + period.offsetSeconds, kDaySeconds);
            // With an offset of 3600, second 82800 (23:00 UTC) falls on day 1, which ends at 2 *
            // 86400 - 3600 = 169200. The end is always after `from`, so the loop advances.
            const std::int64_t until =
                std::min(period.untilUtc, (day + 1) * kDaySeconds - period.offsetSeconds);
            // A change of offset within a day continues that day.
            if (!days.empty() && days.back().dayNumber == day && days.back().untilUtc == from)
                days.back().untilUtc = until;
            else
                days.push_back({day, from, until});
            from = until;
        }
    }
    return days;
}

QDate dateOfDayNumber(std::int64_t dayNumber)
{
    return QDate(1970, 1, 1).addDays(dayNumber);
}

UsageTotals& UsageTotals::operator+=(const UsageTotals& other)
{
    received += other.received;
    sent += other.sent;
    measuredMs += other.measuredMs;
    return *this;
}

std::vector<DayUsage> spreadOverDays(const CatchUpSpan& span, const LocalCalendar& calendar)
{
    const std::int64_t whole = span.endUtc - span.startUtc;
    // Also keeps a zero or negative length out of the division in share.
    if (whole <= 0)
        return {{calendar.dateOf(span.startUtc), {span.received, span.sent, 0}}};
    std::vector<DayUsage> days;
    std::uint64_t receivedSoFar = 0;
    std::uint64_t sentSoFar = 0;
    std::int64_t dayStart = span.startUtc;
    while (dayStart < span.endUtc) {
        const QDate date = calendar.dateOf(dayStart);
        const std::int64_t dayEnd = std::min(calendar.startOf(date.addDays(1)), span.endUtc);
        // Shares of the time up to this day's end, so that the rounding never adds up to more or less.
        const std::uint64_t received = share(span.received, dayEnd - span.startUtc, whole);
        const std::uint64_t sent = share(span.sent, dayEnd - span.startUtc, whole);
        // Each day gets the difference of two running shares: 10 bytes over three equal days run
        // 3, 6, 10 and give 3, 3, 4, where separate rounding would give 9 in all.
        days.push_back({date, {received - receivedSoFar, sent - sentSoFar, 0}});
        receivedSoFar = received;
        sentSoFar = sent;
        dayStart = dayEnd;
    }
    return days;
}

UsageSummary::UsageSummary(std::vector<DayUsage> days, QDate today) : today_(today)
{
    // The map merges repeated dates and sorts them; walking it backwards gives newest first. The
    // (year, month) key does the same for months.
    std::map<QDate, UsageTotals> byDate;
    for (const DayUsage& day : days)
        byDate[day.date] += day.totals;
    std::map<std::pair<int, int>, UsageTotals> byMonth;
    for (auto it = byDate.rbegin(); it != byDate.rend(); ++it) {
        // Checked after merging, so a date is left out only when all its entries together are
        // empty.
        if (!it->second.holdsData())
            continue;
        days_.push_back({it->first, it->second});
        byMonth[{it->first.year(), it->first.month()}] += it->second;
    }
    for (auto it = byMonth.rbegin(); it != byMonth.rend(); ++it)
        months_.push_back({it->first.first, it->first.second, it->second});
}

// Dates without an entry add nothing, and first after last gives zero totals.
UsageTotals UsageSummary::between(QDate first, QDate last) const
{
    UsageTotals totals;
    for (const DayUsage& day : days_) {
        if (day.date >= first && day.date <= last)
            totals += day.totals;
    }
    return totals;
}

UsageTotals UsageSummary::month(int year, int month) const
{
    for (const MonthUsage& entry : months_) {
        if (entry.year == year && entry.month == month)
            return entry.totals;
    }
    // A month without data is not in the list, so it reads as zero totals.
    return {};
}

} // namespace pellora::history
