/*
 * Checks how stored usage becomes samples for a graph: rates by minute, and amounts by local day
 * or month. minuteSeries works from minute rows and catch-up spans directly, while withSpans first
 * merges spans into day totals, from which dayBars and monthBars make their bars. A slot without
 * data inside the range stays in the series and is marked as a gap, which is different from a
 * measured zero.
 */
#include "app/core/history/usage_series.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <optional>

namespace pellora::history {
namespace {

constexpr std::int64_t kHour = 3'600;

std::int64_t utc(const char* iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toSecsSinceEpoch();
}

QDate date(const char* iso)
{
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

LocalCalendar in(const char* zone)
{
    const QTimeZone timeZone(zone);
    EXPECT_TRUE(timeZone.isValid()) << zone << " (is tzdata installed?)";
    return LocalCalendar(timeZone);
}

// Three minutes from t0; each expected minute is a received rate, or nullopt for a gap.
TEST(MinuteSeries, RatesAndGapsFromRowsAndSpans)
{
    const std::int64_t t0 = utc("2026-03-10T12:00:00Z");
    using Rates = std::vector<std::optional<double>>;
    // A rate is bytes over the seconds covered, not over 60: 300 bytes in half a minute give 10.
    // Two interfaces in one minute share its time, so 600 and 1200 bytes give 1800 / 60 = 30. A
    // span is shared evenly: of 900 bytes over 90 seconds, the 30 seconds in range hold 300, again
    // 10. An empty span counts over its whole minute, 1200 / 60 = 20.
    const struct
    {
        const char* what;
        // Each row holds the minute's start, the interface, bytes received and sent, and the
        // milliseconds measured.
        std::vector<UsageRow> rows;
        std::vector<CatchUpSpan> spans;
        Rates received;
    } cases[] = {
        {"nothing stored", {}, {}, {std::nullopt, std::nullopt, std::nullopt}},
        {"a whole minute measured", {{t0 + 60, "1", 600, 60, 60'000}}, {}, {std::nullopt, 10, std::nullopt}},
        {"half a minute measured", {{t0, "1", 300, 0, 30'000}}, {}, {10, std::nullopt, std::nullopt}},
        {"a row that measured nothing", {{t0, "1", 0, 0, 0}}, {}, {std::nullopt, std::nullopt, std::nullopt}},
        {"two interfaces over the same minute",
         {{t0, "1", 600, 0, 60'000}, {t0, "2", 1200, 0, 60'000}},
         {},
         {30, std::nullopt, std::nullopt}},
        {"a row outside the range",
         {{t0 + 180, "1", 600, 0, 60'000}, {t0 - 60, "1", 600, 0, 60'000}},
         {},
         {std::nullopt, std::nullopt, std::nullopt}},
        {"a span over two minutes", {}, {{"1", t0 + 60, t0 + 180, 2400, 0}}, {std::nullopt, 20, 20}},
        {"a span that began before the range",
         {},
         {{"1", t0 - 60, t0 + 30, 900, 0}},
         {10, std::nullopt, std::nullopt}},
        {"a span finishing a measured minute",
         {{t0, "1", 300, 0, 30'000}},
         {{"1", t0 + 30, t0 + 60, 600, 0}},
         {15, std::nullopt, std::nullopt}},
        {"an empty span", {}, {{"1", t0 + 120, t0 + 120, 1200, 0}}, {std::nullopt, std::nullopt, 20}},
    };
    for (const auto& c : cases) {
        const graph::GraphSeries series = minuteSeries(t0, t0 + 180, c.rows, c.spans);
        EXPECT_EQ(series.kind, graph::SeriesKind::rate) << c.what;
        EXPECT_EQ(series.shape, graph::SeriesShape::line) << c.what;
        // The loop below indexes both lists with i, so a different length has to end the test
        // here.
        ASSERT_EQ(series.samples.size(), c.received.size()) << c.what;
        for (std::size_t i = 0; i < c.received.size(); ++i) {
            const graph::GraphSample& sample = series.samples[i];
            EXPECT_EQ(sample.fromUtc, t0 + 60 * static_cast<std::int64_t>(i)) << c.what;
            EXPECT_EQ(sample.untilUtc, sample.fromUtc + 60) << c.what;
            EXPECT_EQ(sample.gap, !c.received[i]) << c.what << ", minute " << i;
            // For a gap only the flag is checked, since its rate means nothing.
            if (c.received[i]) {
                EXPECT_DOUBLE_EQ(sample.received, *c.received[i]) << c.what << ", minute " << i;
            }
        }
    }
}

TEST(MinuteSeries, SentRatesFollowTheSameTime)
{
    const std::int64_t t0 = utc("2026-03-10T12:00:00Z");
    // 600 and 120 bytes over a full 60 seconds give 10 and 2.
    const graph::GraphSeries series = minuteSeries(t0, t0 + 60, {{t0, "1", 600, 120, 60'000}}, {});
    ASSERT_EQ(series.samples.size(), 1U);
    EXPECT_EQ(series.samples[0], (graph::GraphSample{t0, t0 + 60, 10, 2, false}));
}

TEST(DayBars, ABarALocalDayWithSpansSpreadAndGaps)
{
    // Berlin's clocks go forward on 29 March 2026: that day has 23 hours.
    const LocalCalendar berlin = in("Europe/Berlin");
    const std::int64_t midnight28 = utc("2026-03-27T23:00:00Z");
    const std::int64_t midnight29 = utc("2026-03-28T23:00:00Z");
    const std::int64_t midnight30 = utc("2026-03-29T22:00:00Z");
    // A span of two hours across the night of the 29th to the 30th, three quarters of it before.
    const CatchUpSpan span{"1", midnight30 - 90 * 60, midnight30 + 30 * 60, 4000, 400};
    // The span runs from 22:30 to 00:30 local time, so 90 of its 120 minutes put 3000 of the 4000
    // bytes on the 29th and the rest on the 30th. Neither day has an entry beforehand; withSpans
    // has to create them.
    const auto days = withSpans({{date("2026-03-28"), {1000, 100, 60'000}}}, {span}, berlin);
    // Bars stop at the second date, while the axis runs to the end of the third. The days from 31
    // March on therefore have no samples, not even gaps.
    const graph::GraphSeries series =
        dayBars(date("2026-03-28"), date("2026-03-30"), date("2026-04-02"), days, berlin);
    EXPECT_EQ(series.kind, graph::SeriesKind::amount);
    EXPECT_EQ(series.shape, graph::SeriesShape::bars);
    EXPECT_EQ(series.fromUtc, midnight28);
    EXPECT_EQ(series.untilUtc, berlin.startOf(date("2026-04-03")));
    const std::vector<graph::GraphSample> expected = {
        {midnight28, midnight29, 1000, 100, false},
        {midnight29, midnight30, 3000, 300, false},
        {midnight30, midnight30 + 24 * kHour, 1000, 100, false},
    };
    EXPECT_EQ(series.samples, expected);
    // Stepping 24 hours from midnight to midnight would put the bar of the 30th an hour late.
    EXPECT_EQ(midnight30 - midnight29, 23 * kHour);

    // A day with no entry still yields its one bar, marked as a gap.
    const graph::GraphSeries empty =
        dayBars(date("2026-03-27"), date("2026-03-27"), date("2026-03-27"), days, berlin);
    ASSERT_EQ(empty.samples.size(), 1U);
    EXPECT_TRUE(empty.samples[0].gap);
}

TEST(MonthBars, ABarALocalMonthFromDays)
{
    const LocalCalendar utcDays = in("UTC");
    const std::map<QDate, UsageTotals> days = {
        {date("2025-12-31"), {5, 5, 1000}},
        {date("2026-01-01"), {10, 1, 1000}},
        {date("2026-01-31"), {20, 2, 1000}},
        {date("2026-03-15"), {0, 0, 60'000}}, // measured, nothing moved: not a gap
    };
    // Both dates are widened to whole months, so the bytes of 1 January count although the range
    // begins on the 20th. December stays out. February has no entry and is a gap, while March has
    // measured time and is a true zero.
    const graph::GraphSeries series = monthBars(date("2026-01-20"), date("2026-03-02"), days, utcDays);
    EXPECT_EQ(series.fromUtc, utc("2026-01-01T00:00:00Z"));
    EXPECT_EQ(series.untilUtc, utc("2026-04-01T00:00:00Z"));
    const std::vector<graph::GraphSample> expected = {
        {utc("2026-01-01T00:00:00Z"), utc("2026-02-01T00:00:00Z"), 30, 3, false},
        {utc("2026-02-01T00:00:00Z"), utc("2026-03-01T00:00:00Z"), 0, 0, true},
        {utc("2026-03-01T00:00:00Z"), utc("2026-04-01T00:00:00Z"), 0, 0, false},
    };
    EXPECT_EQ(series.samples, expected);
    // Both end dates are included: 5 + 10 received, 5 + 1 sent.
    EXPECT_EQ(totalBetween(days, date("2025-12-31"), date("2026-01-01")), (UsageTotals{15, 6, 2000}));
}

} // namespace
} // namespace pellora::history
