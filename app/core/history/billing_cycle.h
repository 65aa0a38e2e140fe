#pragma once

#include "app/core/history/local_calendar.h"

#include <QDate>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pellora::history {

// The day of the month on which a billing cycle begins, 1 to 31. A month shorter than the day begins
// its cycle on its last day: 31 is every month's last day, 29 and 30 are February's last.
class BillingDay final
{
public:
    static constexpr int kFirst = 1;
    static constexpr int kLast = 31;

    // The 1st, the setting's default.
    BillingDay() = default;
    // nullopt outside 1 to 31.
    static std::optional<BillingDay> of(int day);
    // The stored setting: a decimal whole number from 1 to 31, white space around it ignored; else nullopt.
    static std::optional<BillingDay> parse(std::string_view text);

    int day() const { return day_; }
    std::string toText() const;
    // The date a cycle begins in a month (1 to 12): the billing day, or the month's last day.
    QDate in(int year, int month) const;

    bool operator==(const BillingDay&) const = default;

private:
    explicit BillingDay(int day) : day_(day) {}

    int day_ = kFirst;
};

// One billing cycle's local dates, both included. Cycles are worked out from the billing day each
// time they are asked for and never kept, so a changed billing day applies to past cycles too.
struct BillingCycle
{
    QDate first;
    QDate last;

    int days() const;
    bool contains(QDate date) const { return date >= first && date <= last; }
    bool operator==(const BillingCycle&) const = default;
};

// A stretch of UTC seconds.
struct UtcRange
{
    std::int64_t fromUtc = 0;
    std::int64_t untilUtc = 0; // exclusive

    std::int64_t seconds() const { return untilUtc - fromUtc; }
    bool operator==(const UtcRange&) const = default;
};

// The cycle that holds a (valid) date: from the billing day of its month, or of the month before when
// the date comes earlier, to the day before the next month's billing day.
BillingCycle cycleContaining(QDate date, BillingDay billingDay);
// The cycle that holds a UTC moment's local date.
BillingCycle cycleAt(std::int64_t utc, const LocalCalendar& calendar, BillingDay billingDay);
BillingCycle previousCycle(const BillingCycle& cycle, BillingDay billingDay);
BillingCycle nextCycle(const BillingCycle& cycle, BillingDay billingDay);

// The days from today to the cycle's last day, today included (1 on the last day); the whole cycle
// before it begins, 0 once it has ended.
int daysLeft(const BillingCycle& cycle, QDate today);

// From the local midnight that begins the cycle's first day to the one after its last day, so a cycle
// across a daylight-saving change is an hour longer or shorter than its days.
UtcRange utcRangeOf(const BillingCycle& cycle, const LocalCalendar& calendar);

} // namespace pellora::history
