/*
 * Checks where timeAxis places its ticks and how it labels them for a range of UTC seconds, a zone
 * and a width in pixels. Each test builds an axis, then compares the chosen step, the labels and
 * the UTC second of some ticks. Two forces meet here: ticks stand at round local times, which
 * daylight saving can put closer together or further apart in real time, and the step must be wide
 * enough for neighbouring labels. One sweep over many widths checks that second rule in general.
 */
#include "app/core/graph/time_axis.h"

#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pellora::graph {
namespace {

constexpr double kCharWidth = 7.0; // a five-character clock label needs 42 px to the next

std::int64_t utc(const char* iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toSecsSinceEpoch();
}

// Without time zone data the zone is invalid and later label checks would fail with no clear
// cause. EXPECT is used because ASSERT cannot return from a function that has a result.
QTimeZone zone(const char* name)
{
    const QTimeZone timeZone(name);
    EXPECT_TRUE(timeZone.isValid()) << name << " (is tzdata installed?)";
    return timeZone;
}

std::vector<std::string> labelsOf(const TimeAxis& axis)
{
    std::vector<std::string> labels;
    for (const TimeTick& tick : axis.ticks)
        labels.push_back(tick.label);
    return labels;
}

using Labels = std::vector<std::string>;

TEST(TimeAxis, LiveRangeTicksEveryMinuteWhereThereIsRoom)
{
    // The range starts 17 seconds into a minute, so the first tick waits 43 seconds for 07:42:00
    // UTC. At 600 px for 600 seconds a minute takes 60 px, above the 42 needed.
    const std::int64_t from = utc("2026-12-19T07:41:17Z");
    const TimeAxis wide = timeAxis(from, from + 600, zone("Europe/Berlin"), 600, kCharWidth);
    EXPECT_EQ(wide.step, (TimeStep{TimeUnit::Minute, 1}));
    EXPECT_EQ(labelsOf(wide), (Labels{"08:42", "08:43", "08:44", "08:45", "08:46", "08:47", "08:48", "08:49",
                                      "08:50", "08:51"}));
    EXPECT_EQ(wide.ticks.front().utc, utc("2026-12-19T07:42:00Z"));
    EXPECT_DOUBLE_EQ(wide.ticks.front().position, 43.0 / 600);

    // 20 and 40 px a step are too close for the labels; 100 px are not.
    const TimeAxis narrow = timeAxis(from, from + 600, zone("Europe/Berlin"), 200, kCharWidth);
    EXPECT_EQ(narrow.step, (TimeStep{TimeUnit::Minute, 5}));
    EXPECT_EQ(labelsOf(narrow), (Labels{"08:45", "08:50"}));
}

TEST(TimeAxis, SpringForwardDayHasNoTickInTheSkippedHour)
{
    // 29 March 2026 in Berlin runs from 23:00 UTC the day before, for 23 hours.
    const TimeAxis day = timeAxis(utc("2026-03-28T23:00:00Z"), utc("2026-03-29T22:00:00Z"),
                                  zone("Europe/Berlin"), 1150, kCharWidth);
    // 1150 px over 23 real hours gives 50 px an hour, enough for hourly labels. Local time jumps
    // from 02:00 to 03:00, so index 2 is already 03:00, one real hour after 01:00, and later
    // indexes are one below their hour.
    EXPECT_EQ(day.step, (TimeStep{TimeUnit::Hour, 1}));
    ASSERT_EQ(day.ticks.size(), 23u);
    EXPECT_EQ(day.ticks[0].label, "00:00");
    EXPECT_EQ(day.ticks[0].utc, utc("2026-03-28T23:00:00Z"));
    EXPECT_EQ(day.ticks[1].label, "01:00");
    EXPECT_EQ(day.ticks[2].label, "03:00");
    EXPECT_EQ(day.ticks[2].utc, utc("2026-03-29T01:00:00Z"));
    EXPECT_EQ(day.ticks[22].label, "23:00");
    EXPECT_EQ(day.ticks[22].utc, utc("2026-03-29T21:00:00Z"));
}

TEST(TimeAxis, StepsLeaveRoomAcrossTheShortGapOfASkippedHour)
{
    // At the same pixels an hour, three hours fit on an ordinary day, but across the skipped hour
    // 00:00 and 03:00 are only two hours apart, so that day ticks every six.
    const double pixelsPerHour = 400.0 / 23;
    // An hour takes about 17.4 px. Three hours are 52 px and pass the 42 px limit, while the two
    // real hours from 00:00 to 03:00 on the short day are only 35 px. The step must therefore suit
    // the narrowest gap, not the usual one.
    const TimeAxis ordinary = timeAxis(utc("2026-03-27T23:00:00Z"), utc("2026-03-28T23:00:00Z"),
                                       zone("Europe/Berlin"), 24 * pixelsPerHour, kCharWidth);
    EXPECT_EQ(ordinary.step, (TimeStep{TimeUnit::Hour, 3}));
    const TimeAxis shortDay = timeAxis(utc("2026-03-28T23:00:00Z"), utc("2026-03-29T22:00:00Z"),
                                       zone("Europe/Berlin"), 23 * pixelsPerHour, kCharWidth);
    EXPECT_EQ(shortDay.step, (TimeStep{TimeUnit::Hour, 6}));
    EXPECT_EQ(labelsOf(shortDay), (Labels{"00:00", "06:00", "12:00", "18:00"}));
}

TEST(TimeAxis, FallBackDayLabelsTheRepeatedHourOnce)
{
    // 25 October 2026 in Berlin runs from 22:00 UTC the day before, for 25 hours.
    const TimeAxis day = timeAxis(utc("2026-10-24T22:00:00Z"), utc("2026-10-25T23:00:00Z"),
                                  zone("Europe/Berlin"), 1250, kCharWidth);
    EXPECT_EQ(day.step, (TimeStep{TimeUnit::Hour, 1}));
    // The day has 25 real hours but 24 ticks. 02:00 comes first at 00:00 UTC and again at 01:00
    // UTC; the tick stands at the first, which leaves two real hours before 03:00.
    ASSERT_EQ(day.ticks.size(), 24u);
    const Labels labels = labelsOf(day);
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "02:00"), 1);
    EXPECT_EQ(day.ticks[2].label, "02:00");
    EXPECT_EQ(day.ticks[2].utc, utc("2026-10-25T00:00:00Z"));
    EXPECT_EQ(day.ticks[3].label, "03:00");
    EXPECT_EQ(day.ticks[3].utc, utc("2026-10-25T02:00:00Z"));
    EXPECT_EQ(day.ticks[23].label, "23:00");
    EXPECT_EQ(day.ticks[23].utc, utc("2026-10-25T22:00:00Z"));
}

TEST(TimeAxis, KathmanduDaysTurnAtAQuarterPastTheUtcHour)
{
    // The zone is 5 hours 45 minutes ahead of UTC, so local midnight is 18:15 UTC. Ticks found by
    // rounding UTC to whole hours would miss every local hour. Three hours are 50 px here.
    const TimeAxis day = timeAxis(utc("2026-12-18T18:15:00Z"), utc("2026-12-19T18:15:00Z"),
                                  zone("Asia/Kathmandu"), 400, kCharWidth);
    EXPECT_EQ(day.step, (TimeStep{TimeUnit::Hour, 3}));
    EXPECT_EQ(labelsOf(day),
              (Labels{"00:00", "03:00", "06:00", "09:00", "12:00", "15:00", "18:00", "21:00"}));
    EXPECT_EQ(day.ticks[0].utc, utc("2026-12-18T18:15:00Z"));
    EXPECT_EQ(day.ticks[1].utc, utc("2026-12-18T21:15:00Z"));

    // A day is 400 / 7, about 57 px, and a six-character label such as "14 Dec" needs (6 + 1) * 7
    // = 49.
    const std::int64_t weekFrom = utc("2026-12-13T18:15:00Z");
    const TimeAxis week = timeAxis(weekFrom, weekFrom + 7 * 86'400, zone("Asia/Kathmandu"), 400, kCharWidth);
    EXPECT_EQ(week.step, (TimeStep{TimeUnit::Day, 1}));
    EXPECT_EQ(labelsOf(week), (Labels{"14 Dec", "15 Dec", "16 Dec", "17 Dec", "18 Dec", "19 Dec", "20 Dec"}));
    for (const TimeTick& tick : week.ticks)
        EXPECT_EQ((tick.utc - weekFrom) % 86'400, 0) << tick.label;
}

TEST(TimeAxis, MonthRangeTicksDaysAtLocalMidnight)
{
    // With a German default locale, labels that followed it would not read "Dec". The expected
    // English names show that the axis ignores the default, which is process-wide and so is put
    // back at the end for later tests.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const std::int64_t from = utc("2026-11-30T23:00:00Z");
    const std::int64_t until = utc("2026-12-31T23:00:00Z");
    // 40 px a day: "9 Dec" and "10 Dec" need 45.5.
    const TimeAxis everyOther = timeAxis(from, until, zone("Europe/Berlin"), 1240, kCharWidth);
    EXPECT_EQ(everyOther.step, (TimeStep{TimeUnit::Day, 2}));
    ASSERT_EQ(everyOther.ticks.size(), 16u);
    EXPECT_EQ(everyOther.ticks.front().label, "1 Dec");
    EXPECT_EQ(everyOther.ticks[5].label, "11 Dec");
    EXPECT_EQ(everyOther.ticks.back().label, "31 Dec");
    for (const TimeTick& tick : everyOther.ticks)
        EXPECT_EQ((tick.utc - from) % 86'400, 0) << tick.label;

    // A day is under 10 px, so ticks come a week apart, about 68 px. They are not counted from the
    // start of the range: 1 Dec gets no tick and the first is 7 Dec.
    const TimeAxis weekly = timeAxis(from, until, zone("Europe/Berlin"), 300, kCharWidth);
    EXPECT_EQ(weekly.step, (TimeStep{TimeUnit::Day, 7}));
    EXPECT_EQ(labelsOf(weekly), (Labels{"7 Dec", "14 Dec", "21 Dec", "28 Dec"}));
    QLocale::setDefault(QLocale::c());
}

TEST(TimeAxis, YearRangeTicksMonthStarts)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const std::int64_t from = utc("2025-12-31T23:00:00Z");
    const std::int64_t until = utc("2026-12-31T23:00:00Z");
    // Months differ in length, so February decides: 28 days of 1000 / 365 px are about 77 px, and
    // two eight-character labels need (8 + 1) * 7 = 63.
    const TimeAxis monthly = timeAxis(from, until, zone("Europe/Berlin"), 1000, kCharWidth);
    EXPECT_EQ(monthly.step, (TimeStep{TimeUnit::Month, 1}));
    ASSERT_EQ(monthly.ticks.size(), 12u);
    EXPECT_EQ(monthly.ticks[0].label, "Jan 2026");
    EXPECT_EQ(monthly.ticks[2].label, "Mar 2026");
    EXPECT_EQ(monthly.ticks[4].label, "May 2026");
    EXPECT_EQ(monthly.ticks[9].label, "Oct 2026");
    EXPECT_EQ(monthly.ticks[11].label, "Dec 2026");
    // April starts in summer time.
    EXPECT_EQ(monthly.ticks[3].utc, utc("2026-03-31T22:00:00Z"));

    // February's 28 days are 46 px here, too few for two eight-character labels.
    const TimeAxis quarterly = timeAxis(from, until, zone("Europe/Berlin"), 600, kCharWidth);
    EXPECT_EQ(quarterly.step, (TimeStep{TimeUnit::Month, 3}));
    EXPECT_EQ(labelsOf(quarterly), (Labels{"Jan 2026", "Apr 2026", "Jul 2026", "Oct 2026"}));
    QLocale::setDefault(QLocale::c());
}

TEST(TimeAxis, YearsTickAtMultiplesOfTheirCount)
{
    // A year is about 30 px and a four-character label needs 35, so every second year is ticked.
    // The range ends exactly as 2030 begins in Berlin, and that end is exclusive, so 2030 has no
    // tick.
    const TimeAxis years = timeAxis(utc("2019-12-31T23:00:00Z"), utc("2029-12-31T23:00:00Z"),
                                    zone("Europe/Berlin"), 300, kCharWidth);
    EXPECT_EQ(years.step, (TimeStep{TimeUnit::Year, 2}));
    EXPECT_EQ(labelsOf(years), (Labels{"2020", "2022", "2024", "2026", "2028"}));
}

TEST(TimeAxis, LabelsNeverOverlapAtAnyWidth)
{
    struct Range
    {
        const char* zone;
        const char* from;
        const char* until;
    };
    for (const Range& range : {Range{"Europe/Berlin", "2026-03-28T23:00:00Z", "2026-03-29T22:00:00Z"},
                               Range{"Europe/Berlin", "2026-10-24T22:00:00Z", "2026-10-25T23:00:00Z"},
                               Range{"Europe/Berlin", "2025-12-31T23:00:00Z", "2026-12-31T23:00:00Z"},
                               Range{"Asia/Kathmandu", "2026-11-30T18:15:00Z", "2026-12-31T18:15:00Z"}}) {
        const std::int64_t from = utc(range.from);
        const std::int64_t until = utc(range.until);
        // Growing the width by 13 percent a time passes through many step changes, from 40 px to
        // just under 3000, in only a few dozen rounds.
        for (double width = 40; width < 3000; width *= 1.13) {
            const TimeAxis axis = timeAxis(from, until, zone(range.zone), width, kCharWidth);
            for (std::size_t i = 0; i < axis.ticks.size(); ++i) {
                const TimeTick& tick = axis.ticks[i];
                EXPECT_GE(tick.utc, from);
                EXPECT_LT(tick.utc, until);
                if (i == 0)
                    continue;
                const double apart = (axis.ticks[i].position - axis.ticks[i - 1].position) * width;
                // Labels are taken as centred on their ticks, so two neighbours need half of each
                // plus one character of space. "9 Dec" and "10 Dec" need (5 + 6) / 2 + 1 = 6.5
                // characters, or 45.5 px. The small tolerance below absorbs floating-point
                // rounding.
                const double needed =
                    (static_cast<double>(tick.label.size() + axis.ticks[i - 1].label.size()) / 2 + 1) *
                    kCharWidth;
                EXPECT_GE(apart, needed - 1e-9) << range.from << " at " << width << " px: " << tick.label;
            }
        }
    }
}

TEST(TimeAxis, NoTicksWithoutRoomOrRange)
{
    // An empty range, a reversed one and a zero width each give an empty axis. In the last case
    // the whole ten minutes span 20 px, less than half of what clock labels need between them.
    const std::int64_t from = utc("2026-12-19T07:41:17Z");
    EXPECT_TRUE(timeAxis(from, from, zone("UTC"), 600, kCharWidth).ticks.empty());
    EXPECT_TRUE(timeAxis(from, from - 60, zone("UTC"), 600, kCharWidth).ticks.empty());
    EXPECT_TRUE(timeAxis(from, from + 600, zone("UTC"), 0, kCharWidth).ticks.empty());
    EXPECT_TRUE(timeAxis(from, from + 600, zone("UTC"), 20, kCharWidth).ticks.empty());
}

} // namespace
} // namespace pellora::graph
