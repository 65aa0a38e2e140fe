/*
 * Checks what UsageHistoryData reads back from a stored history, against a database that the
 * fixture fills before each test. SetUp writes through a SqliteUsageStore that is gone when it
 * returns, then a test opens the same path through opened() and asks for a day, totals, a cycle or
 * a year as of the fixed time now_. The expected numbers follow from the four batches in SetUp, so
 * a change there shifts several tests at once. An empty filter takes in both interfaces, while one
 * with keys narrows the answer to them.
 */
#include "app/impl/history_window/usage_history_data.h"

#include "tests/app/history/history_fixture.h"

namespace pellora::history {
namespace {

using testing::utc;

const InterfaceIdentity kEthernet{"eth0", "00:11:22:33:44:55"};
const InterfaceIdentity kWireless{"wlan0", ""};

// Billing cycles from the 15th, days in UTC; now is half a minute past noon on a cycle's first day.
class UsageHistoryDataTest : public testing::HistoryFolder
{
protected:
    void SetUp() override
    {
        SqliteUsageStore store(path(), say());
        const auto write = [&](const UsageBatch& batch) {
            ASSERT_EQ(store.write(batch), UsageStore::WriteResult::written) << store.lastError();
        };
        // The last two arguments are bytes received and sent a minute, so this hour adds 60,000
        // and 600. It lies on the 14th, in the cycle before the one that holds now_.
        write(minutes(kEthernet, utc("2026-06-14T08:00:00Z"), utc("2026-06-14T09:00:00Z"), 1000, 10));
        write(minutes(kEthernet, utc("2026-06-15T11:00:00Z"), utc("2026-06-15T11:30:00Z"), 600, 60));
        write(minutes(kWireless, utc("2026-06-15T11:10:00Z"), utc("2026-06-15T11:20:00Z"), 1200, 0));
        // A single span for half an hour: 1800 bytes over 1800 seconds, so a minute inside it
        // reads back as one byte a second.
        UsageBatch caughtUp;
        caughtUp.interfaces = {kEthernet};
        caughtUp.spans = {
            {kEthernet.key(), utc("2026-06-15T10:00:00Z"), utc("2026-06-15T10:30:00Z"), 1800, 0}};
        caughtUp.counters.bootId = "boot";
        write(caughtUp);
    }

    std::unique_ptr<UsageHistoryData> opened()
    {
        auto data = std::make_unique<UsageHistoryData>(path(), QTimeZone::utc(), 15);
        // EXPECT_EQ, since ASSERT_EQ cannot be used in a function that returns a value.
        EXPECT_EQ(data->open(), UsageHistoryData::Opening::opened);
        return data;
    }

    const std::int64_t now_ = utc("2026-06-15T12:00:30Z");
};

// Finds a sample by its exact start. When there is none the test fails, and the first sample is
// returned only because a reference is needed, so the series must not be empty.
const graph::GraphSample& sampleAt(const graph::GraphSeries& series, std::int64_t from)
{
    for (const graph::GraphSample& sample : series.samples) {
        if (sample.fromUtc == from)
            return sample;
    }
    ADD_FAILURE() << "no sample at " << from;
    return series.samples.front();
}

TEST_F(UsageHistoryDataTest, TheDayIsAMinuteAPointWithGaps)
{
    const auto opening = opened();
    UsageHistoryData& data = *opening;
    const graph::GraphSeries all = data.day(now_, {});
    // The half minute after noon is left out: the graph ends at the last whole minute and goes
    // back 24 * 60 = 1440 points.
    EXPECT_EQ(all.untilUtc, utc("2026-06-15T12:00:00Z"));
    EXPECT_EQ(all.fromUtc, utc("2026-06-14T12:00:00Z"));
    ASSERT_EQ(all.samples.size(), 1440U);
    // Points are bytes a second: 600 a minute becomes 10, and 60 becomes 1.
    EXPECT_EQ(sampleAt(all, utc("2026-06-15T11:00:00Z")),
              (graph::GraphSample{utc("2026-06-15T11:00:00Z"), utc("2026-06-15T11:01:00Z"), 10, 1}));
    // Both interfaces have traffic in this minute: 10 + 20.
    EXPECT_DOUBLE_EQ(sampleAt(all, utc("2026-06-15T11:10:00Z")).received, 30);
    EXPECT_DOUBLE_EQ(sampleAt(all, utc("2026-06-15T10:15:00Z")).received, 1);
    EXPECT_TRUE(sampleAt(all, utc("2026-06-15T09:00:00Z")).gap);
    // A span's end is exclusive, so the minute that starts at 11:30 is already a gap.
    EXPECT_TRUE(sampleAt(all, utc("2026-06-15T11:30:00Z")).gap);

    const graph::GraphSeries wireless = data.day(now_, {{kWireless.key()}});
    EXPECT_TRUE(sampleAt(wireless, utc("2026-06-15T11:00:00Z")).gap);
    EXPECT_TRUE(sampleAt(wireless, utc("2026-06-15T10:15:00Z")).gap);
    EXPECT_DOUBLE_EQ(sampleAt(wireless, utc("2026-06-15T11:10:00Z")).received, 20);
}

TEST_F(UsageHistoryDataTest, TodayAndTheCycleAddUpTheChosenInterfaces)
{
    const auto opening = opened();
    UsageHistoryData& data = *opening;
    EXPECT_EQ(data.today(now_, {}).received, 30 * 600 + 10 * 1200 + 1800U);
    EXPECT_EQ(data.today(now_, {{kEthernet.key()}}).received, 30 * 600 + 1800U);
    // A key the history does not know gives zero totals, unlike an empty filter, which adds up
    // everything.
    EXPECT_EQ(data.today(now_, {{"gone"}}), UsageTotals{});
    const UsageHistoryData::CycleUsage cycle = data.currentCycle(now_, {{kWireless.key()}});
    EXPECT_EQ(cycle.first, QDate(2026, 6, 15));
    EXPECT_EQ(cycle.last, QDate(2026, 7, 14));
    EXPECT_EQ(cycle.totals, (UsageTotals{12'000, 0, 600'000}));
}

TEST_F(UsageHistoryDataTest, CyclesAreABarADayAndTheYearABarAMonth)
{
    const auto opening = opened();
    UsageHistoryData& data = *opening;
    const graph::GraphSeries current = data.cycle(now_, 0, {});
    EXPECT_EQ(current.fromUtc, utc("2026-06-15T00:00:00Z"));
    // The end is exclusive here, while CycleUsage::last above names the last day itself, 14 July.
    EXPECT_EQ(current.untilUtc, utc("2026-07-15T00:00:00Z"));
    ASSERT_EQ(current.samples.size(), 1U); // the days not yet lived have no bars
    // Bars hold whole amounts, not rates: 18,000 + 12,000 + 1800.
    EXPECT_DOUBLE_EQ(current.samples[0].received, 31'800);

    const graph::GraphSeries last = data.cycle(now_, -1, {});
    // 17 days of May and 14 of June.
    ASSERT_EQ(last.samples.size(), 31U);
    EXPECT_EQ(last.samples.front().fromUtc, utc("2026-05-15T00:00:00Z"));
    EXPECT_EQ(last.samples.back(),
              (graph::GraphSample{utc("2026-06-14T00:00:00Z"), utc("2026-06-15T00:00:00Z"), 60'000, 600}));
    EXPECT_TRUE(last.samples.front().gap);

    const graph::GraphSeries year = data.year(now_, {});
    ASSERT_EQ(year.samples.size(), 12U);
    EXPECT_EQ(year.fromUtc, utc("2025-07-01T00:00:00Z"));
    EXPECT_EQ(year.untilUtc, utc("2026-07-01T00:00:00Z"));
    // Bars of the year are calendar months, so June takes in the ends of both billing cycles.
    EXPECT_DOUBLE_EQ(year.samples.back().received, 60'000 + 31'800);
    for (std::size_t i = 0; i + 1 < year.samples.size(); ++i)
        EXPECT_TRUE(year.samples[i].gap) << i;
}

TEST_F(UsageHistoryDataTest, NoHistoryIsAbsent)
{
    UsageHistoryData data(folder() + QStringLiteral("/none.sqlite3"), QTimeZone::utc(), 1);
    EXPECT_EQ(data.open(), UsageHistoryData::Opening::absent);
}

} // namespace
} // namespace pellora::history
