/*
 * Works out billing cycles as pairs of local dates from a starting day that is shortened to fit
 * each month. cycleContaining holds the rule, and the functions for a moment, the previous and the
 * next cycle each pick a date and pass it on. Only utcRangeOf turns dates into UTC, through the
 * calendar.
 */
#include "app/core/history/billing_cycle.h"

#include "app/parsers/unicode_trim.h"

#include <algorithm>
#include <charconv>

namespace pellora::history {

std::optional<BillingDay> BillingDay::of(int day)
{
    if (day < kFirst || day > kLast)
        return std::nullopt;
    return BillingDay(day);
}

std::optional<BillingDay> BillingDay::parse(std::string_view text)
{
    text = trimUnicodeWhitespace(text);
    int day = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), day);
    // Requires the number to use up the whole text, so "15th" is refused, as is a number too large
    // for int.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return of(day);
}

std::string BillingDay::toText() const
{
    return std::to_string(day_);
}

QDate BillingDay::in(int year, int month) const
{
    const QDate monthStart(year, month, 1);
    return QDate(year, month, std::min(day_, monthStart.daysInMonth()));
}

int BillingCycle::days() const
{
    return static_cast<int>(first.daysTo(last)) + 1;
}

BillingCycle cycleContaining(QDate date, BillingDay billingDay)
{
    // With billing day 31, 15 March 2026 comes before 31 March, so the cycle starts on 28
    // February. Its end is worked out from day 31 again and not from the shortened 28, which gives
    // 30 March.
    QDate first = billingDay.in(date.year(), date.month());
    if (date < first) {
        const QDate monthBefore = date.addMonths(-1);
        first = billingDay.in(monthBefore.year(), monthBefore.month());
    }
    const QDate monthAfter = QDate(first.year(), first.month(), 1).addMonths(1);
    return {first, billingDay.in(monthAfter.year(), monthAfter.month()).addDays(-1)};
}

BillingCycle cycleAt(std::int64_t utc, const LocalCalendar& calendar, BillingDay billingDay)
{
    return cycleContaining(calendar.dateOf(utc), billingDay);
}

BillingCycle previousCycle(const BillingCycle& cycle, BillingDay billingDay)
{
    return cycleContaining(cycle.first.addDays(-1), billingDay);
}

BillingCycle nextCycle(const BillingCycle& cycle, BillingDay billingDay)
{
    return cycleContaining(cycle.last.addDays(1), billingDay);
}

int daysLeft(const BillingCycle& cycle, QDate today)
{
    return std::clamp(static_cast<int>(today.daysTo(cycle.last)) + 1, 0, cycle.days());
}

UtcRange utcRangeOf(const BillingCycle& cycle, const LocalCalendar& calendar)
{
    return {calendar.startOf(cycle.first), calendar.startOf(cycle.last.addDays(1))};
}

} // namespace pellora::history
