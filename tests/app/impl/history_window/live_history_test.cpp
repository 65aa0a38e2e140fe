/*
 * Feeds rates to a ten minute history and checks the series it makes for the graph. A rate becomes
 * a sample that ends at its own second and starts where the one before ended. A long silence, the
 * time before the first rate and the time since the last become gaps. The history asks a clock
 * that returns the test's own variable, so a test must set the second before it adds the rate.
 */
#include "app/impl/history_window/live_history.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace pellora {
namespace {

using graph::GraphSample;

// The sent figure is half the rate, as publish() gives it, so an expected sample needs one figure
// only.
GraphSample point(std::int64_t from, std::int64_t until, double rate)
{
    return {from, until, rate, rate / 2, false};
}

GraphSample gap(std::int64_t from, std::int64_t until)
{
    return {from, until, 0, 0, true};
}

struct Case
{
    std::string name;
    std::vector<std::int64_t> seconds; // a rate of the second's own value is published at each
    std::int64_t now = 0;
    std::vector<GraphSample> expected;

    // GoogleTest finds this through the argument's type and prints the case's name in a failure
    // instead of its raw bytes.
    friend void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }
};

// A history that was given a rate of the second's own value at each of seconds.
void publish(LiveHistory& live, std::int64_t& utc, const std::vector<std::int64_t>& seconds)
{
    for (const std::int64_t second : seconds) {
        utc = second;
        live.add({static_cast<double>(second), static_cast<double>(second) / 2});
    }
}

std::vector<std::int64_t> secondsFrom(std::int64_t first, std::int64_t last)
{
    std::vector<std::int64_t> seconds;
    for (std::int64_t s = first; s <= last; ++s)
        seconds.push_back(s);
    return seconds;
}

class LiveHistoryCases : public ::testing::TestWithParam<Case>
{
};

TEST_P(LiveHistoryCases, SeriesCoversTheLastTenMinutesWithItsGaps)
{
    const Case& c = GetParam();
    std::int64_t utc = 0;
    LiveHistory live([&] { return utc; });
    publish(live, utc, c.seconds);
    const graph::GraphSeries series = live.series(c.now);
    // The range is 600 seconds whatever was added, so an empty history still yields one gap across
    // all of it.
    EXPECT_EQ(series.fromUtc, c.now - 600);
    EXPECT_EQ(series.untilUtc, c.now);
    EXPECT_EQ(series.kind, graph::SeriesKind::rate);
    EXPECT_EQ(series.samples, c.expected);
}

// SamplingStopped, traced: the window opens at 1041 - 600 = 441 and is a gap up to 999. After 1001
// nothing comes until 1040, so those 39 seconds split into a gap up to 1039 and a sample of one
// second. In ClockSetBack the rates of 1000 and 1001 lie after the new time and are left out.
INSTANTIATE_TEST_SUITE_P(
    Points, LiveHistoryCases,
    ::testing::Values(
        Case{"Empty", {}, 1000, {gap(400, 1000)}},
        Case{"FewerThanTheRing",
             {1000, 1001, 1002},
             1002,
             {gap(402, 999), point(999, 1000, 1000), point(1000, 1001, 1001), point(1001, 1002, 1002)}},
        Case{"SamplingStopped",
             {1000, 1001, 1040, 1041},
             1041,
             {gap(441, 999), point(999, 1000, 1000), point(1000, 1001, 1001), gap(1001, 1039),
              point(1039, 1040, 1040), point(1040, 1041, 1041)}},
        // A skipped second from a late tick is no gap: the next point covers both.
        Case{
            "LateTick", {1000, 1002}, 1002, {gap(402, 999), point(999, 1000, 1000), point(1000, 1002, 1002)}},
        Case{"StoppedSinceTheLast",
             {1000, 1001},
             1010,
             {gap(410, 999), point(999, 1000, 1000), point(1000, 1001, 1001), gap(1001, 1010)}},
        Case{"OlderThanTenMinutes", {100, 101}, 1000, {gap(400, 1000)}},
        Case{"ClockSetBack", {1000, 1001, 500}, 500, {gap(-100, 499), point(499, 500, 500)}}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(LiveHistory, PastItsRingKeepsTheNewestPointsInOrder)
{
    std::int64_t utc = 0;
    LiveHistory live([&] { return utc; });
    // A thousand rates for 600 places leave those of seconds 401 to 1000.
    publish(live, utc, secondsFrom(1, 1000));
    EXPECT_EQ(live.size(), 600);
    const graph::GraphSeries series = live.series(1000);
    ASSERT_EQ(series.samples.size(), 600u);
    // The oldest kept point spans from the one before it, which the ring no longer holds: from the
    // second before it.
    EXPECT_EQ(series.samples.front(), point(400, 401, 401));
    EXPECT_EQ(series.samples.back(), point(999, 1000, 1000));
    for (std::size_t i = 1; i < series.samples.size(); ++i)
        EXPECT_EQ(series.samples[i - 1].untilUtc, series.samples[i].fromUtc) << i;
}

TEST(LiveHistory, ASecondRateInOneSecondReplacesTheFirstAndEachAddIsAnnounced)
{
    // The clock stands still for both rates, so the second one takes the first one's place, yet
    // both are announced.
    std::int64_t utc = 1000;
    LiveHistory live([&] { return utc; });
    QSignalSpy added(&live, &LiveHistory::added);
    live.add({10, 5});
    live.add({20, 8});
    EXPECT_EQ(live.size(), 1);
    EXPECT_EQ(added.count(), 2);
    EXPECT_EQ(live.series(1000).samples.back(), (GraphSample{999, 1000, 20, 8, false}));
}

TEST(LiveHistory, HoldsTenMinutesInAboutTenKilobytes)
{
    // 10'240 bytes over 600 points is about 17 bytes a point. sizeof counts the object itself and
    // nothing it points to, so this bounds the ring only while its points are stored inside.
    EXPECT_LE(sizeof(LiveHistory), 10 * 1024u);
}

} // namespace
} // namespace pellora
