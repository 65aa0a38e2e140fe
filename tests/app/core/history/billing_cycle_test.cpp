/*
 * Checks billing cycles, which are runs of local dates that begin on a chosen day of the month,
 * and their conversion to UTC seconds. Dates and billing days go through cycleContaining,
 * nextCycle and previousCycle as plain calendar arithmetic. A zone enters only when cycleAt turns
 * a moment into a local date, or utcRangeOf turns a cycle into seconds. Both dates of a cycle are
 * inclusive, while the end of a UTC range is exclusive.
 */
#include "app/core/history/billing_cycle.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace pellora::history {
namespace {

// These are fixed lengths in seconds. A local day can be an hour shorter or longer, which the
// tables write out as a separate kHour.
constexpr std::int64_t kHour = 3'600;
constexpr std::int64_t kDay = 86'400;

std::int64_t utc(const char* iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toSecsSinceEpoch();
}

QDate date(const char* iso)
{
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// A number out of range fails the test here, and the default day, 1, is returned so that the
// caller can still run on.
BillingDay day(int number)
{
    const auto billingDay = BillingDay::of(number);
    EXPECT_TRUE(billingDay) << number;
    return billingDay.value_or(BillingDay());
}

LocalCalendar in(const char* zone)
{
    const QTimeZone timeZone(zone);
    EXPECT_TRUE(timeZone.isValid()) << zone << " (is tzdata installed?)";
    return LocalCalendar(timeZone);
}

TEST(BillingDay, ParsesTheStoredDay)
{
    // Blanks around the number are accepted, but a sign, a fraction or trailing text is not. The
    // last entry is too large for a 32-bit int and must give no day, not a wrapped number.
    const struct
    {
        const char* text;
        std::optional<int> day;
    } cases[] = {
        {"1", 1},
        {"31", 31},
        {" 15\t", 15},
        {"0", std::nullopt},
        {"32", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {"1.5", std::nullopt},
        {"15x", std::nullopt},
        {"", std::nullopt},
        {"day", std::nullopt},
        {"99999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto parsed = BillingDay::parse(c.text);
        EXPECT_EQ(parsed ? std::optional(parsed->day()) : std::nullopt, c.day) << c.text;
    }
    EXPECT_EQ(BillingDay().day(), 1);
    EXPECT_EQ(day(27).toText(), "27");
}

TEST(BillingCycle, ShortMonthsBeginTheirCycleOnTheirLastDay)
{
    // A billing day that the month lacks moves back to the month's last day, and the cycle before
    // it ends a day sooner. With 31, 27 February 2026 still belongs to the cycle from 31 January,
    // and 28 February opens the next.
    const struct
    {
        int billingDay;
        const char* date;
        const char* first;
        const char* last;
    } cases[] = {
        // 31 in February, 2026 and the leap 2028, and in April.
        {31, "2026-02-15", "2026-01-31", "2026-02-27"},
        {31, "2026-02-28", "2026-02-28", "2026-03-30"},
        {31, "2028-02-28", "2028-01-31", "2028-02-28"},
        {31, "2028-02-29", "2028-02-29", "2028-03-30"},
        {31, "2026-04-29", "2026-03-31", "2026-04-29"},
        {31, "2026-04-30", "2026-04-30", "2026-05-30"},
        // 29 in a February of 28 days and of 29.
        {29, "2026-02-27", "2026-01-29", "2026-02-27"},
        {29, "2026-02-28", "2026-02-28", "2026-03-28"},
        {29, "2028-02-28", "2028-01-29", "2028-02-28"},
        {29, "2028-02-29", "2028-02-29", "2028-03-28"},
        {30, "2026-03-01", "2026-02-28", "2026-03-29"},
        // Calendar months, and cycles across a new year.
        {1, "2026-03-01", "2026-03-01", "2026-03-31"},
        {1, "2026-12-31", "2026-12-01", "2026-12-31"},
        {15, "2027-01-10", "2026-12-15", "2027-01-14"},
        {15, "2026-12-20", "2026-12-15", "2027-01-14"},
    };
    for (const auto& c : cases) {
        const BillingCycle cycle = cycleContaining(date(c.date), day(c.billingDay));
        EXPECT_EQ(cycle.first, date(c.first)) << c.billingDay << " " << c.date;
        EXPECT_EQ(cycle.last, date(c.last)) << c.billingDay << " " << c.date;
    }
}

TEST(BillingCycle, CyclesFollowOneAnotherWithoutGapOrOverlap)
{
    for (int number = BillingDay::kFirst; number <= BillingDay::kLast; ++number) {
        const BillingDay billingDay = day(number);
        // Forty cycles from November 2025 reach past February 2028, so each billing day meets both
        // ordinary and leap Februaries.
        BillingCycle cycle = cycleContaining(date("2025-11-20"), billingDay);
        for (int i = 0; i < 40; ++i) {
            ASSERT_GE(cycle.days(), 28) << number;
            ASSERT_LE(cycle.days(), 31) << number;
            // Every date in a cycle must lead back to that same cycle, not only its first and
            // last.
            for (QDate d = cycle.first; d <= cycle.last; d = d.addDays(1))
                ASSERT_EQ(cycleContaining(d, billingDay), cycle)
                    << number << " " << d.toString().toStdString();
            const BillingCycle next = nextCycle(cycle, billingDay);
            ASSERT_EQ(next.first, cycle.last.addDays(1)) << number;
            ASSERT_EQ(previousCycle(next, billingDay), cycle) << number;
            // The shortened start must not carry over. With day 31, a cycle that begins on 28
            // February is followed by one from 31 March, not 28 March, so the step needs the
            // billing day as well as the cycle.
            ASSERT_EQ(next.first.day(), std::min(number, next.first.daysInMonth())) << number;
            cycle = next;
        }
    }
}

TEST(BillingCycle, ChangingTheBillingDayMovesEveryCycleItHolds)
{
    // The same date falls in three different cycles. Day 10 starts a cycle on this very date,
    // while day 15 has not come yet in March, so that cycle reaches back to 15 February.
    const QDate today = date("2026-03-10");
    EXPECT_EQ(cycleContaining(today, day(1)), (BillingCycle{date("2026-03-01"), date("2026-03-31")}));
    EXPECT_EQ(cycleContaining(today, day(10)), (BillingCycle{date("2026-03-10"), date("2026-04-09")}));
    EXPECT_EQ(cycleContaining(today, day(15)), (BillingCycle{date("2026-02-15"), date("2026-03-14")}));
    // Past cycles follow the new day too.
    EXPECT_EQ(previousCycle(cycleContaining(today, day(15)), day(15)),
              (BillingCycle{date("2026-01-15"), date("2026-02-14")}));
}

TEST(BillingCycle, DaysLeftCountToday)
{
    const BillingCycle march{date("2026-03-01"), date("2026-03-31")};
    // Today counts as a day left: 15 March gives 31 - 15 + 1 = 17, and the last day gives 1. After
    // the cycle the result is 0, and before it the count stops at the cycle's full 31 days, though
    // 20 February is further away.
    const struct
    {
        const char* today;
        int left;
    } cases[] = {
        {"2026-03-01", 31}, {"2026-03-15", 17}, {"2026-03-31", 1}, {"2026-04-01", 0}, {"2026-02-20", 31},
    };
    for (const auto& c : cases)
        EXPECT_EQ(daysLeft(march, date(c.today)), c.left) << c.today;
    EXPECT_EQ(march.days(), 31);
}

TEST(BillingCycle, OneMomentFallsInTheCycleOfItsLocalDate)
{
    // 22:30 UTC on 31 March is still March in New York but already April in Berlin and Kathmandu.
    const std::int64_t moment = utc("2026-03-31T22:30:00Z");
    // The start uses the offset in force on the cycle's first day, not at the moment asked about.
    // New York is four hours behind UTC on 31 March but five on 1 March, hence 05:00 UTC.
    const struct
    {
        const char* zone;
        const char* first;
        const char* last;
        const char* firstSecond;
    } cases[] = {
        {"Europe/Berlin", "2026-04-01", "2026-04-30", "2026-03-31T22:00:00Z"},
        {"America/New_York", "2026-03-01", "2026-03-31", "2026-03-01T05:00:00Z"},
        {"Asia/Kathmandu", "2026-04-01", "2026-04-30", "2026-03-31T18:15:00Z"},
    };
    for (const auto& c : cases) {
        const LocalCalendar calendar = in(c.zone);
        const BillingCycle cycle = cycleAt(moment, calendar, day(1));
        EXPECT_EQ(cycle, (BillingCycle{date(c.first), date(c.last)})) << c.zone;
        EXPECT_EQ(utcRangeOf(cycle, calendar).fromUtc, utc(c.firstSecond)) << c.zone;
    }
}

TEST(BillingCycle, UtcRangeIsExactAcrossDaylightSaving)
{
    // Multiplying days by 86,400 would be an hour out when the clocks change within the cycle.
    // Berlin's March has 31 * 24 - 1 = 743 hours and its October 745; June and Kathmandu show the
    // plain case.
    const struct
    {
        const char* zone;
        int billingDay;
        const char* date;
        std::int64_t seconds;
        const char* firstSecond;
    } cases[] = {
        {"Europe/Berlin", 1, "2026-03-20", 31 * kDay - kHour, "2026-02-28T23:00:00Z"},
        {"Europe/Berlin", 1, "2026-10-20", 31 * kDay + kHour, "2026-09-30T22:00:00Z"},
        {"Europe/Berlin", 1, "2026-06-20", 30 * kDay, "2026-05-31T22:00:00Z"},
        {"America/New_York", 15, "2026-03-08", 28 * kDay - kHour, "2026-02-15T05:00:00Z"},
        {"Asia/Kathmandu", 1, "2026-04-20", 30 * kDay, "2026-03-31T18:15:00Z"},
    };
    for (const auto& c : cases) {
        const LocalCalendar calendar = in(c.zone);
        const BillingCycle cycle = cycleContaining(date(c.date), day(c.billingDay));
        const UtcRange range = utcRangeOf(cycle, calendar);
        EXPECT_EQ(range.seconds(), c.seconds) << c.zone << " " << c.date;
        EXPECT_EQ(range.fromUtc, utc(c.firstSecond)) << c.zone << " " << c.date;
        // One cycle's end is the next one's first second, so traffic at the boundary is counted in
        // exactly one of them.
        EXPECT_EQ(range.untilUtc, utcRangeOf(nextCycle(cycle, day(c.billingDay)), calendar).fromUtc);
    }
}

} // namespace
} // namespace pellora::history
