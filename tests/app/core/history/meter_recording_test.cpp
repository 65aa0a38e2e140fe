/*
 * Feeds hand-made counter readings to a MeterRecording and checks what reaches its store: byte
 * deltas by interface key, the counters to resume from, and the total for today. The fixture joins
 * a store that keeps batches in memory, a temporary folder of interface files, and two clocks that
 * move forward together. A test lays out its interfaces, reads a few times, then calls flush or
 * stop, because deltas otherwise wait in memory for the next minute's write.
 */
#include "app/core/history/meter_recording.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace pellora::history {
namespace {

constexpr std::int64_t kSecondUs = 1'000'000;

// Keeps every batch it is given, as a store that always succeeds.
class KeptBatches final : public UsageStore
{
public:
    // In the order written, so back() is the newest batch and front() the one from the first
    // write.
    std::vector<UsageBatch> batches;

    WriteResult write(const UsageBatch& batch) override
    {
        batches.push_back(batch);
        return WriteResult::written;
    }
    // Gives back what the last write saved, so a second recording on the same store starts as it
    // would after a restart. Before any write there is no history, which nullopt stands for.
    std::optional<SavedCounters> savedCounters() override
    {
        return batches.empty() ? std::nullopt : std::optional(batches.back().counters);
    }
    std::optional<std::int64_t> newestMinute() override { return std::nullopt; }
    std::string lastError() const override { return {}; }

    // Bytes received and sent by key over every batch's minute rows.
    std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> minuteBytes() const
    {
        std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> bytes;
        for (const UsageBatch& batch : batches) {
            // A key may have rows in several minutes and batches; adding them up keeps the tests
            // independent of where a write fell.
            for (const UsageRow& row : batch.minutes) {
                bytes[row.key].first += row.received;
                bytes[row.key].second += row.sent;
            }
        }
        return bytes;
    }
};

// A folder laid out as /sys/class/net, with the interfaces the test makes.
class SysfsFolder
{
public:
    QString root() const { return dir_.path(); }

    void add(const char* name, const char* assignType, const char* address, const char* speed = nullptr) const
    {
        QDir(dir_.path()).mkpath(QString::fromLatin1(name));
        write(name, "addr_assign_type", assignType);
        write(name, "address", address);
        // With no speed given the file is not made at all, as opposed to being empty.
        if (speed)
            write(name, "speed", speed);
    }

private:
    void write(const char* name, const char* file, const char* text) const
    {
        QFile out(dir_.filePath(QStringLiteral("%1/%2").arg(QLatin1String(name), QLatin1String(file))));
        // A failed ASSERT leaves only this helper; the test goes on without the file, already
        // marked as failed.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
        // The kernel ends these attribute files with a newline, so the reader has to cope with one
        // here too.
        out.write("\n");
    }

    QTemporaryDir dir_;
};

// 2026-03-14 10:00:00 UTC, a minute's start.
const std::int64_t kStart =
    QDateTime::fromString(QStringLiteral("2026-03-14T10:00:00Z"), Qt::ISODate).toSecsSinceEpoch();

class MeterRecordingTest : public ::testing::Test
{
protected:
    // Built at first use, so that a test can put its own recording in place beforehand, or reset
    // this one and have the next call start another on the same store.
    MeterRecording& recording()
    {
        if (!recording_)
            recording_.emplace(
                store_, "boot", [this](const std::string& line) { said_.push_back(line); },
                SysfsInterfaces(sysfs_.root()), LocalCalendar(QTimeZone("UTC")));
        return *recording_;
    }

    // One read `seconds` after the last, of the interfaces given.
    void read(std::vector<CountedInterface> counted, std::int64_t seconds = 1)
    {
        // The clocks move before the read, so by default the first read is at kStart + 1. Both
        // move by the same amount; otherwise the recording would see its wall clock jump.
        utc_ += seconds;
        us_ += seconds * kSecondUs;
        recording().record(counted, utc_, us_);
    }

    // Members are destroyed in reverse order, so the recording goes before the lines, folder and
    // store it works with.
    KeptBatches store_;
    SysfsFolder sysfs_;
    std::vector<std::string> said_;
    std::optional<MeterRecording> recording_;
    std::int64_t utc_ = kStart;
    std::int64_t us_ = 5 * kSecondUs;
};

TEST_F(MeterRecordingTest, EachInterfaceIsKnownByItsPermanentAddressElseByItsName)
{
    // Type 0 marks a permanent address, which becomes the key in lower case. A random address, one
    // of all zeros or a missing folder leaves the name as the key.
    sysfs_.add("eth0", "0", "52:54:00:AB:CD:EF");
    sysfs_.add("wlan0", "1", "3a:11:22:33:44:55"); // a random address
    sysfs_.add("lo", "0", "00:00:00:00:00:00");
    // wg0 has no folder at all.
    read({{"eth0", 2, 1000, 100}, {"wlan0", 3, 5000, 500}, {"lo", 1, 70, 70}, {"wg0", 9, 10, 1}});
    read({{"eth0", 2, 1600, 160}, {"wlan0", 3, 5200, 520}, {"lo", 1, 77, 77}, {"wg0", 9, 13, 2}});
    // Both reads fall in the same minute, so without this their bytes would not have been written
    // yet.
    recording().flush(utc_);

    ASSERT_FALSE(store_.batches.empty());
    const std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> expected{
        {"52:54:00:ab:cd:ef", {600, 60}}, {"wlan0", {200, 20}}, {"lo", {7, 7}}, {"wg0", {3, 1}}};
    EXPECT_EQ(store_.minuteBytes(), expected);
    const std::vector<InterfaceIdentity> named = store_.batches.back().interfaces;
    EXPECT_NE(std::find(named.begin(), named.end(), InterfaceIdentity{"eth0", "52:54:00:ab:cd:ef"}),
              named.end());
    // The first read began the history: the counters from before it count nothing.
    EXPECT_TRUE(store_.batches.front().spans.empty());
    EXPECT_TRUE(store_.batches.front().minutes.empty());
}

TEST_F(MeterRecordingTest, ARenamedInterfaceKeepsItsHistoryAndAFallingCounterWasReset)
{
    // Two folders with one address: both names lead to the same key.
    sysfs_.add("eth0", "0", "52:54:00:ab:cd:ef");
    sysfs_.add("lan", "0", "52:54:00:ab:cd:ef");
    read({{"eth0", 2, 1000, 100}});
    read({{"eth0", 2, 1500, 150}});
    // Renamed: its first read under the new name only starts its count again.
    read({{"lan", 2, 1700, 170}});
    read({{"lan", 2, 1800, 180}});
    // The driver reloaded: the counters start from zero, and what they hold is new traffic.
    read({{"lan", 2, 40, 4}});
    recording().flush(utc_);

    // The 200 bytes between 1500 and 1700 are missing on purpose, since the first read under a new
    // name has nothing to be compared with. The fall from 1800 to 40 counts as 40.
    const std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> expected{
        {"52:54:00:ab:cd:ef", {500 + 100 + 40, 50 + 10 + 4}}};
    EXPECT_EQ(store_.minuteBytes(), expected);
}

TEST_F(MeterRecordingTest, ADeltaBeyondTheLinkIsDroppedAndSaidOnce)
{
    sysfs_.add("eth0", "0", "52:54:00:ab:cd:ef", "100"); // 100 Mb/s: 18.75 MB a second at 1.5 times
    read({{"eth0", 2, 0, 0}});
    read({{"eth0", 2, 18'000'000, 0}});
    // 19 MB in one second is over the bound and dropped, but the reading still becomes the new
    // base. That is why the last read adds 1000 bytes and not 38 MB more.
    read({{"eth0", 2, 18'000'000 + 19'000'000, 0}});
    read({{"eth0", 2, 18'000'000 + 2 * 19'000'000, 0}});
    read({{"eth0", 2, 18'000'000 + 2 * 19'000'000 + 1000, 0}});
    recording().flush(utc_);

    EXPECT_EQ(store_.minuteBytes()["52:54:00:ab:cd:ef"].first, 18'000'000u + 1000u);
    // Two deltas were dropped, yet only one line was said.
    ASSERT_EQ(said_.size(), 1u);
    EXPECT_NE(said_[0].find("eth0"), std::string::npos);
}

TEST_F(MeterRecordingTest, WritesOnceAMinuteAtARead)
{
    sysfs_.add("eth0", "0", "52:54:00:ab:cd:ef");
    // The first read writes at once, even though it has no bytes to report.
    read({{"eth0", 2, 0, 0}}, 0); // 10:00:00, the catch-up write
    ASSERT_EQ(store_.batches.size(), 1u);
    for (int i = 1; i <= 59; ++i)
        read({{"eth0", 2, 100u * i, 0}});
    EXPECT_EQ(store_.batches.size(), 1u);
    read({{"eth0", 2, 6000, 0}}); // 10:01:00: the write holds this read too
    ASSERT_EQ(store_.batches.size(), 2u);
    EXPECT_EQ(store_.minuteBytes()["52:54:00:ab:cd:ef"].first, 6000u);
    // The counters the write saves are the last read's.
    ASSERT_EQ(store_.batches.back().counters.counters.size(), 1u);
    // Rows and counters travel in one batch. Were older counters saved, a restart would catch up
    // bytes that the rows already hold.
    EXPECT_EQ(store_.batches.back().counters.counters[0].received, 6000u);
}

TEST_F(MeterRecordingTest, ASourceOfOneTotalIsOneInterfaceNamedForIt)
{
    // A folder of that name is not an interface of the source's.
    sysfs_.add("powershell", "0", "52:54:00:ab:cd:ef", "1");
    recording().recordTotal("powershell", 1000, 100, utc_, us_);
    // Were the folder consulted, the key would be its address, and 90 MB in a second would be
    // dropped at its 1 Mb/s.
    recording().recordTotal("powershell", 90'000'000, 200, utc_ + 1, us_ + kSecondUs);
    recording().flush(utc_ + 1);
    const std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> expected{
        {"powershell", {90'000'000 - 1000, 100}}};
    EXPECT_EQ(store_.minuteBytes(), expected);
}

TEST_F(MeterRecordingTest, StoppingForgetsTheSavedCountersSoThatLaterTrafficIsNotCaughtUp)
{
    read({{"eth0", 2, 1000, 100}});
    read({{"eth0", 2, 1500, 150}});
    // Writes the pending 500 bytes, but saves an empty list of counters with them.
    recording().stop(utc_);
    EXPECT_EQ(store_.minuteBytes()["eth0"], std::make_pair(std::uint64_t{500}, std::uint64_t{50}));
    EXPECT_TRUE(store_.batches.back().counters.counters.empty());

    // The new recording has the same boot id, so saved counters would still be comparable, and the
    // 88'500 bytes moved meanwhile would turn up as a span.
    recording_.reset();
    read({{"eth0", 2, 90'000, 9000}}, 600);
    EXPECT_TRUE(store_.batches.back().spans.empty());
}

TEST_F(MeterRecordingTest, StoppingLeavesNothingToCatchUpAfterAReboot)
{
    read({{"eth0", 2, 1000, 100}});
    read({{"eth0", 2, 1500, 150}});
    recording().stop(utc_);
    // After a reboot the counters start from zero, and all they hold could pass for missed
    // traffic. The blank id leaves no earlier boot to compare with.
    EXPECT_EQ(store_.batches.back().counters.bootId, "");

    recording_.emplace(
        store_, "the next boot", [](const std::string&) {}, SysfsInterfaces(sysfs_.root()),
        LocalCalendar(QTimeZone("UTC")));
    read({{"eth0", 2, 70'000, 7000}}, 600);
    EXPECT_TRUE(store_.batches.back().spans.empty());
}

TEST_F(MeterRecordingTest, TodayAddsUpSinceTheStoredPartAndStartsAgainAtMidnight)
{
    // The last argument supplies what is already stored for today. This must come before the first
    // call to recording(), which would otherwise build one without it.
    recording_.emplace(
        store_, "boot", [](const std::string&) {}, SysfsInterfaces(sysfs_.root()),
        LocalCalendar(QTimeZone("UTC")),
        [](std::int64_t) {
            return UsageTotals{7000, 700, 60'000};
        });
    utc_ = kStart + 13 * 3600 + 59 * 60 + 58; // 23:59:58
    read({{"eth0", 2, 1000, 100}});           // 23:59:59
    EXPECT_EQ(recording().today(utc_), (UsageTotals{7000, 700, 60'000}));
    read({{"eth0", 2, 1500, 150}}); // 00:00:00 of the next day
    // The second that ends at midnight belongs whole to the new day. The stored part is gone from
    // the sum, although the callback would still return it.
    EXPECT_EQ(recording().today(utc_), (UsageTotals{500, 50, 1000}));
    read({{"eth0", 2, 1600, 160}});
    EXPECT_EQ(recording().today(utc_), (UsageTotals{600, 60, 2000}));
    // Asked about a day without any read, today() gives zero and not the old day's total.
    EXPECT_EQ(recording().today(utc_ + 86400), UsageTotals{});
}

} // namespace
} // namespace pellora::history
