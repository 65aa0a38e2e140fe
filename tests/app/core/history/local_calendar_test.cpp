/*
 * Checks the conversion between UTC seconds and local dates, and the sums made by day and month. A
 * calendar cuts a UTC range into periods of one offset, dayRanges turns such periods into local
 * days, and spreadOverDays shares the bytes of a span over days by time. UsageSummary merges day
 * entries and adds them up by month. Time ranges include their first second and exclude their last
 * bound, so neighbours meet without overlap.
 */
#include "app/core/history/local_calendar.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace pellora::history {
namespace {

// The trailing Z in the text matters: without it Qt would read the time in the zone of the machine
// running the test.
std::int64_t utc(const char* iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toSecsSinceEpoch();
}

LocalCalendar in(const char* zone)
{
    const QTimeZone timeZone(zone);
    // An ASSERT cannot be used in a function that returns a value, so without zone data the test
    // goes on and its later failures follow from this one.
    EXPECT_TRUE(timeZone.isValid()) << zone << " (is tzdata installed?)";
    return LocalCalendar(timeZone);
}

TEST(LocalCalendar, PeriodsChangeAtEachDaylightSavingTransition)
{
    const auto periods =
        in("Europe/Berlin").periods(utc("2026-01-01T00:00:00Z"), utc("2027-01-01T00:00:00Z"));
    ASSERT_EQ(periods.size(), 3u);
    EXPECT_EQ(periods[0].fromUtc, utc("2026-01-01T00:00:00Z"));
    EXPECT_EQ(periods[0].offsetSeconds, 3600);
    // Berlin changes its clocks at 01:00 UTC in spring and autumn, and one period ends at the very
    // second the next begins.
    EXPECT_EQ(periods[0].untilUtc, utc("2026-03-29T01:00:00Z"));
    EXPECT_EQ(periods[1].fromUtc, utc("2026-03-29T01:00:00Z"));
    EXPECT_EQ(periods[1].offsetSeconds, 7200);
    EXPECT_EQ(periods[1].untilUtc, utc("2026-10-25T01:00:00Z"));
    EXPECT_EQ(periods[2].offsetSeconds, 3600);
    EXPECT_EQ(periods[2].untilUtc, utc("2027-01-01T00:00:00Z"));

    EXPECT_EQ(in("UTC").periods(0, 86'400 * 400).size(), 1u);
    EXPECT_TRUE(in("UTC").periods(100, 100).empty());
}

TEST(LocalCalendar, KathmanduDaysTurnAtAQuarterHourOfUtc)
{
    const LocalCalendar kathmandu = in("Asia/Kathmandu");
    // Local time is UTC + 5:45, so midnight falls at 24:00 - 5:45 = 18:15 UTC of the day before.
    EXPECT_EQ(kathmandu.startOf(QDate(2026, 6, 2)), utc("2026-06-01T18:15:00Z"));
    EXPECT_EQ(kathmandu.dateOf(utc("2026-06-01T18:14:59Z")), QDate(2026, 6, 1));
    EXPECT_EQ(kathmandu.dateOf(utc("2026-06-01T18:15:00Z")), QDate(2026, 6, 2));
    const auto periods = kathmandu.periods(utc("2026-06-01T00:00:00Z"), utc("2026-06-03T00:00:00Z"));
    ASSERT_EQ(periods.size(), 1u);
    EXPECT_EQ(periods[0].offsetSeconds, 5 * 3600 + 45 * 60);
}

TEST(DayRanges, OneRangeADayWhateverItsOffsets)
{
    // The change of offset splits the night of the 29th into two periods, which must come back as
    // one day. The first and last days are cut to the range asked for.
    const auto days =
        dayRanges(in("Europe/Berlin").periods(utc("2026-03-28T12:00:00Z"), utc("2026-03-30T00:00:00Z")));
    ASSERT_EQ(days.size(), 3u);
    // Day numbers count from 1970-01-01, which is day 0.
    EXPECT_EQ(days[0], (DayRange{QDate(1970, 1, 1).daysTo(QDate(2026, 3, 28)), utc("2026-03-28T12:00:00Z"),
                                 utc("2026-03-28T23:00:00Z")}));
    EXPECT_EQ(days[1], (DayRange{QDate(1970, 1, 1).daysTo(QDate(2026, 3, 29)), utc("2026-03-28T23:00:00Z"),
                                 utc("2026-03-29T22:00:00Z")}))
        << "23 hours, across the change of offset";
    EXPECT_EQ(days[2].untilUtc, utc("2026-03-30T00:00:00Z"));
    EXPECT_EQ(dateOfDayNumber(days[1].dayNumber), QDate(2026, 3, 29));
}

TEST(SpreadOverDays, SharesBytesByTimeOverDaysOf23HoursToo)
{
    // Berlin, noon on 28 March 2026 to noon on 30 March: 12 + 23 + 12 hours.
    const CatchUpSpan span{"eth0", utc("2026-03-28T11:00:00Z"), utc("2026-03-30T10:00:00Z"), 47'000'001, 47};
    // One million bytes an hour for 47 hours leaves one byte over. It goes to the last day, so the
    // shares add up to the span's total. Caught-up bytes bring no measured time, hence the zeros.
    const auto days = spreadOverDays(span, in("Europe/Berlin"));
    ASSERT_EQ(days.size(), 3u);
    EXPECT_EQ(days[0], (DayUsage{QDate(2026, 3, 28), {12'000'000, 12, 0}}));
    EXPECT_EQ(days[1], (DayUsage{QDate(2026, 3, 29), {23'000'000, 23, 0}}));
    EXPECT_EQ(days[2], (DayUsage{QDate(2026, 3, 30), {12'000'001, 12, 0}})) << "the rounding adds up exactly";
}

TEST(SpreadOverDays, AnEmptySpanGoesToItsDay)
{
    // A span of no length cannot be divided by time. 18:20 UTC is 00:05 on 2 June in Kathmandu,
    // and that day gets everything.
    const CatchUpSpan span{"eth0", utc("2026-06-01T18:20:00Z"), utc("2026-06-01T18:20:00Z"), 900, 90};
    const auto days = spreadOverDays(span, in("Asia/Kathmandu"));
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days[0], (DayUsage{QDate(2026, 6, 2), {900, 90, 0}}));
}

TEST(UsageSummary, DaysAndMonthsThatHoldDataNewestFirst)
{
    // The input is out of order and holds 31 May twice; the two entries must be added, not replace
    // one another.
    const UsageSummary summary({{QDate(2026, 5, 31), {10, 1, 1000}},
                                {QDate(2026, 7, 1), {0, 0, 0}},
                                {QDate(2026, 6, 2), {5, 5, 0}},
                                {QDate(2026, 5, 31), {20, 2, 2000}},
                                {QDate(2026, 6, 1), {1, 1, 1}}},
                               QDate(2026, 7, 1));
    ASSERT_EQ(summary.days().size(), 3u) << "a day without traffic or measured time holds no data";
    EXPECT_EQ(summary.days()[0].date, QDate(2026, 6, 2));
    EXPECT_EQ(summary.days()[2], (DayUsage{QDate(2026, 5, 31), {30, 3, 3000}}));
    ASSERT_EQ(summary.months().size(), 2u);
    EXPECT_EQ(summary.months()[0].month, 6);
    EXPECT_EQ(summary.months()[0].totals, (UsageTotals{6, 6, 1}));
    EXPECT_EQ(summary.month(2026, 5), (UsageTotals{30, 3, 3000}));
    // A month without data gives zero totals, not an error.
    EXPECT_EQ(summary.month(2026, 7), UsageTotals{});
    EXPECT_EQ(summary.between(QDate(2026, 6, 1), QDate(2026, 7, 1)), (UsageTotals{6, 6, 1}));
}

} // namespace
} // namespace pellora::history
