// The usage history written through UsageRecorder into SqliteUsageStore and read back as the report
// reads it, with the wall clock and the time zone handed in.
#include "app/core/history/usage_recorder.h"
#include "app/history/sqlite_database.h"
#include "tests/app/history/history_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <map>

namespace pellora::history {
namespace {

using testing::calendarIn;
using testing::utc;

const InterfaceIdentity kWired{"eth0", "00:11:22:33:44:55"};
const InterfaceIdentity kWireless{"wlan0", ""};
const InterfaceIdentity kUsb{"usb0", ""};

// Returns the permission bits without the file type. The status starts zeroed, so a failed stat
// gives 0 and the caller's comparison fails too.
mode_t modeOf(const QString& file)
{
    struct stat status
    {
    };
    EXPECT_EQ(::stat(QFile::encodeName(file).constData(), &status), 0) << file.toStdString();
    return status.st_mode & 07777;
}

class UsageHistory : public testing::HistoryFolder
{
protected:
    // Every stored row of a table: start, interface name, rx, tx, measured ms.
    std::vector<std::tuple<std::int64_t, std::string, std::int64_t, std::int64_t, std::int64_t>>
    rows(const char* table)
    {
        // A separate read-only connection sees what has been committed, not what a recorder still
        // holds in memory. The table name goes into the SQL text because SQLite cannot bind one.
        // Ordering by start and then name lets tests compare with a literal list.
        SqliteConnection connection(path(), SqliteConnection::Mode::readOnly);
        SqliteStatement statement(
            connection, std::string("SELECT t.start, i.name, t.rx, t.tx, t.measured_ms FROM ") + table +
                            " t JOIN interfaces i ON i.id = t.interface"
                            " ORDER BY t.start, i.name");
        std::vector<std::tuple<std::int64_t, std::string, std::int64_t, std::int64_t, std::int64_t>> result;
        while (statement.step()) {
            result.emplace_back(statement.integer(0), statement.text(1), statement.integer(2),
                                statement.integer(3), statement.integer(4));
        }
        return result;
    }

    // One sample a second of each interface from first to last (excluded), flushed as the meter's
    // tick would; returns the time after.
    static std::int64_t sampleEverySecond(UsageRecorder& recorder, std::int64_t first, std::int64_t last,
                                          const std::vector<InterfaceIdentity>& interfaces,
                                          std::uint64_t received)
    {
        // The samples of a second are added before flushIfDue, so the write at a minute's first
        // tick already contains that tick. Sent is a tenth of received in whole numbers, 100 for
        // 1000.
        for (std::int64_t now = first; now < last; ++now) {
            for (const InterfaceIdentity& interface : interfaces)
                recorder.add(interface, received, received / 10, 1.0, now);
            recorder.flushIfDue(now);
        }
        return last;
    }
};

TEST_F(UsageHistory, NothingIsCreatedUntilTheFirstWrite)
{
    SqliteUsageStore store(path(), say());
    UsageRecorder recorder(store, "boot", say());
    recorder.add(kWired, 100, 10, 1.0, utc("2026-06-01T10:00:00Z"));
    // Neither the constructors nor add touch the disk; the folder and the database appear with the
    // flush.
    EXPECT_FALSE(QFileInfo::exists(folder()));
    ASSERT_TRUE(recorder.flush(utc("2026-06-01T10:00:01Z")));
    EXPECT_TRUE(QFileInfo::exists(path()));
    EXPECT_TRUE(said_.empty());
}

TEST_F(UsageHistory, APrivateWalDatabaseOfTheCurrentSchema)
{
    SqliteUsageStore store(path(), say());
    UsageRecorder recorder(store, "boot", say());
    recorder.add(kWired, 100, 10, 1.0, utc("2026-06-01T10:00:00Z"));
    ASSERT_TRUE(recorder.flush(utc("2026-06-01T10:00:01Z")));

    EXPECT_EQ(modeOf(folder()), 0700);
    EXPECT_EQ(modeOf(path()), 0600);
    // The store must still be open here, as SQLite removes the -wal file when the last connection
    // closes.
    EXPECT_EQ(modeOf(path() + QStringLiteral("-wal")), 0600);
    SqliteConnection connection(path(), SqliteConnection::Mode::readOnly);
    // WAL mode is recorded in the database file, so this second connection reports the mode the
    // store chose.
    SqliteStatement journal(connection, "PRAGMA journal_mode");
    ASSERT_TRUE(journal.step());
    EXPECT_EQ(journal.text(0), "wal");
    EXPECT_EQ(connection.userVersion(), kUsageSchemaVersion);
}

TEST_F(UsageHistory, AnExistingDatabaseAndFolderAreMadePrivate)
{
    // The unnamed store is gone at the end of the statement, so the write after the chmod calls
    // comes from a new store that meets an existing folder and file with looser modes.
    SqliteUsageStore(path(), say()).write(minutes(kWired, 0, 60, 10, 1));
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0644), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0755), 0);
    ASSERT_EQ(SqliteUsageStore(path(), say()).write(minutes(kWired, 60, 120, 10, 1)),
              UsageStore::WriteResult::written);
    EXPECT_EQ(modeOf(folder()), 0700);
    EXPECT_EQ(modeOf(path()), 0600);
}

TEST_F(UsageHistory, MinuteRowsAndQuarterHoursOfEachInterfaceWrittenOnceAMinute)
{
    SqliteUsageStore store(path(), say());
    UsageRecorder recorder(store, "boot", say());
    const std::int64_t start = utc("2026-06-01T10:13:00Z");
    sampleEverySecond(recorder, start, start + 150, {kWired, kWireless}, 1000);
    // Written at the start of each minute; the last 29 seconds are in memory.
    ASSERT_EQ(rows("minutes").size(), 6u);
    // Row 5 is wlan0 at 10:15, holding a single sample so far. The flush below makes this same row
    // grow to 30'000 and adds no second one for the minute.
    EXPECT_EQ(std::get<2>(rows("minutes")[5]), 1000) << "the tick at 10:15:00";
    EXPECT_TRUE(recorder.holdsUnwritten());
    ASSERT_TRUE(recorder.flush(start + 150));

    using Row = std::tuple<std::int64_t, std::string, std::int64_t, std::int64_t, std::int64_t>;
    // A full minute is 60 samples of 1000 received and 100 sent, each one second long: 60'000,
    // 6000 and 60'000 ms. The last minute has 30 samples, half of that.
    EXPECT_EQ(rows("minutes"), (std::vector<Row>{{start, "eth0", 60'000, 6000, 60'000},
                                                 {start, "wlan0", 60'000, 6000, 60'000},
                                                 {start + 60, "eth0", 60'000, 6000, 60'000},
                                                 {start + 60, "wlan0", 60'000, 6000, 60'000},
                                                 {start + 120, "eth0", 30'000, 3000, 30'000},
                                                 {start + 120, "wlan0", 30'000, 3000, 30'000}}));
    // 10:13 and 10:14 belong to the quarter from 10:00, 10:15 to the next.
    const std::int64_t quarter = utc("2026-06-01T10:00:00Z");
    // The first quarter sums two full minutes, 2 * 60'000 = 120'000. Although 10:15 was written in
    // two parts, its quarter holds 30'000 and not the first sample twice.
    EXPECT_EQ(rows("quarters"), (std::vector<Row>{{quarter, "eth0", 120'000, 12'000, 120'000},
                                                  {quarter, "wlan0", 120'000, 12'000, 120'000},
                                                  {quarter + 900, "eth0", 30'000, 3000, 30'000},
                                                  {quarter + 900, "wlan0", 30'000, 3000, 30'000}}));
}

TEST_F(UsageHistory, MinuteRowsAreKeptFor48HoursAndQuarterHoursForGood)
{
    SqliteUsageStore store(path(), say());
    const std::int64_t day = utc("2026-06-01T00:00:00Z");
    ASSERT_EQ(store.write(minutes(kWired, day, day + 120, 10, 1)), UsageStore::WriteResult::written);
    // The second batch ends at day + 48 h + 120 s, so its keepMinutesFromUtc is day + 120 s. Both
    // earlier minutes, at day and day + 60 s, lie before that and are deleted. Their quarter stays
    // beside the one of the new minute, which makes two.
    const std::int64_t later = day + 48 * 3600 + 60;
    ASSERT_EQ(store.write(minutes(kWired, later, later + 60, 10, 1)), UsageStore::WriteResult::written);
    ASSERT_EQ(rows("minutes").size(), 1u);
    EXPECT_EQ(std::get<0>(rows("minutes")[0]), later);
    EXPECT_EQ(rows("quarters").size(), 2u);
}

// A local day on which the clocks change, and the hours it really has: 23 when they go forward, 25
// when they go back.
struct DaylightSavingCase
{
    const char* zone;
    QDate day;
    int hours;
};

// The fixture base already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface rather than TestWithParam, which would bring a second Test base.
class DaylightSavingDays : public testing::HistoryFolder,
                           public ::testing::WithParamInterface<DaylightSavingCase>
{
};

TEST_P(DaylightSavingDays, HaveTheirHoursExactly)
{
    const LocalCalendar calendar = calendarIn(GetParam().zone);
    const QDate day = GetParam().day;
    SqliteUsageStore store(path(), say());
    // Every minute measured, 1000 B received in each, from the day before to the day after.
    const std::int64_t first = calendar.startOf(day.addDays(-1));
    // Both ends come from the calendar, not from adding 86'400 seconds, since the day in the
    // middle is an hour shorter or longer. The end is the start of the day after the neighbour,
    // because minutes() excludes it.
    const std::int64_t last = calendar.startOf(day.addDays(2));
    ASSERT_EQ(store.write(minutes(kWired, first, last, 1000, 0)), UsageStore::WriteResult::written);

    const UsageSummary days = summary(calendar, last);
    const std::int64_t hours = GetParam().hours;
    // An hour has 60 minutes of 1000 bytes, so a 23-hour day receives 1'380'000 bytes over
    // 82'800'000 ms.
    EXPECT_EQ(days.between(day, day),
              (UsageTotals{static_cast<std::uint64_t>(hours * 60'000), 0, hours * 3'600'000}));
    // The neighbours must have 24 hours exactly; an hour booked on the wrong side of a midnight
    // would show up here.
    for (const QDate neighbour : {day.addDays(-1), day.addDays(1)})
        EXPECT_EQ(days.between(neighbour, neighbour), (UsageTotals{24 * 60'000, 0, 24 * 3'600'000}))
            << neighbour.toString(Qt::ISODate).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Zones, DaylightSavingDays,
                         ::testing::Values(DaylightSavingCase{"Europe/Berlin", QDate(2026, 3, 29), 23},
                                           DaylightSavingCase{"Europe/Berlin", QDate(2026, 10, 25), 25},
                                           DaylightSavingCase{"America/New_York", QDate(2026, 3, 8), 23},
                                           DaylightSavingCase{"America/New_York", QDate(2026, 11, 1), 25}));

TEST_F(UsageHistory, KathmanduDaysSplitAtTheQuarterHourOfItsMidnight)
{
    SqliteUsageStore store(path(), say());
    // 18:00 to 18:30 UTC; local midnight is at 18:15 UTC.
    ASSERT_EQ(
        store.write(minutes(kWired, utc("2026-06-01T18:00:00Z"), utc("2026-06-01T18:30:00Z"), 1000, 100)),
        UsageStore::WriteResult::written);
    const UsageSummary days = summary(calendarIn("Asia/Kathmandu"), utc("2026-06-01T18:30:00Z"));
    ASSERT_EQ(days.days().size(), 2u);
    // Days come newest first. Fifteen minutes fall on each side of midnight: 15 * 1000 received,
    // 15 * 100 sent and 900'000 ms. Quarter-hour rows can give this split because 18:15 UTC is
    // itself the start of a quarter.
    EXPECT_EQ(days.days()[0], (DayUsage{QDate(2026, 6, 2), {15'000, 1500, 900'000}}));
    EXPECT_EQ(days.days()[1], (DayUsage{QDate(2026, 6, 1), {15'000, 1500, 900'000}}));
    // 18:30 UTC is 00:15 on 2 June in Kathmandu, so today is already the later day.
    EXPECT_EQ(days.today(), QDate(2026, 6, 2));
}

// One run of pellora: catch up at start, one minute of samples, a write at quit.
struct Run
{
    const char* bootId;
    // The interfaces' running counters as found at start, not the traffic since the last run.
    std::vector<CounterReading> atStart;
};

// The first run is the same in every case, so a case holds just the second run and what it should
// catch up. An interface missing from caughtUp must have no span at all.
struct CatchUpCase
{
    const char* name;
    Run second;
    std::map<std::string, std::uint64_t> caughtUp; // received while closed, by interface name
};

class CatchUp : public testing::HistoryFolder, public ::testing::WithParamInterface<CatchUpCase>
{
};

TEST_P(CatchUp, TrafficWhileClosedIsOneSpanBetweenTheRunsInEveryTotal)
{
    const LocalCalendar berlin = calendarIn("Europe/Berlin");
    // The first run ends at 22:00 local time on 1 June, the second starts at 02:00 on the 2nd.
    const std::int64_t firstStart = utc("2026-06-01T19:59:00Z");
    const std::int64_t firstEnd = utc("2026-06-01T20:00:00Z");
    const std::int64_t secondStart = utc("2026-06-02T00:00:00Z");
    {
        SqliteUsageStore store(path(), say());
        UsageRecorder recorder(store, "boot-a", say());
        const std::vector<CounterReading> atStart = {{kWired, 10'000, 1000}, {kWireless, 5000, 500}};
        // There is no earlier run to compare with, so these readings are only a starting point:
        // the 10'000 bytes already on eth0 must not be counted, which the totals of 900 below
        // confirm.
        ASSERT_TRUE(recorder.catchUp(atStart, firstStart));
        recorder.add(kWired, 600, 60, 60.0, firstEnd);
        recorder.add(kWireless, 300, 30, 60.0, firstEnd);
        const std::vector<CounterReading> atQuit = {{kWired, 10'600, 1060}, {kWireless, 5300, 530}};
        // The readings must be noted before the flush, which stores them for the next run to
        // subtract from. They are the starting ones plus the samples: 10'000 + 600 for eth0 and
        // 5000 + 300 for wlan0.
        recorder.noteCounters(atQuit);
        ASSERT_TRUE(recorder.flush(firstEnd));
    }
    SqliteUsageStore store(path(), say());
    UsageRecorder recorder(store, GetParam().second.bootId, say());
    // Compares the new readings with the stored ones and writes the difference as spans, which the
    // reader below finds without a further flush.
    ASSERT_TRUE(recorder.catchUp(GetParam().second.atStart, secondStart));

    UsageHistoryReader reader;
    ASSERT_EQ(reader.open(path()), UsageHistoryReader::Opening::opened);
    std::uint64_t caughtUp = 0;
    for (const StoredInterface& interface : reader.interfaces()) {
        const auto expected = GetParam().caughtUp.find(interface.identity.name);
        const std::uint64_t wanted = expected == GetParam().caughtUp.end() ? 0 : expected->second;
        const auto spans = reader.spans({interface.id});
        std::uint64_t received = 0;
        for (const CatchUpSpan& span : spans) {
            EXPECT_EQ(span.startUtc, firstEnd);
            EXPECT_EQ(span.endUtc, secondStart);
            received += span.received;
        }
        // Traffic gives one span for the whole gap; an interface with nothing to catch up gets
        // none, not an empty one.
        EXPECT_EQ(spans.size(), wanted > 0 ? 1u : 0u) << interface.identity.name;
        EXPECT_EQ(received, wanted) << interface.identity.name;
        caughtUp += received;
    }
    // Split over the two local days by time (2 hours each), not measured time.
    const UsageSummary days = summary(berlin, secondStart);
    // The 900 are the first run's samples, 600 + 300. For SameBoot the gap brought 2400, half of
    // it before midnight, so 1 June has 900 + 1200 = 2100.
    EXPECT_EQ(days.between(QDate(2026, 6, 1), QDate(2026, 6, 1)).received, 900 + caughtUp / 2);
    // The expected sent value is taken from the result itself, so this checks received and
    // measured time. The latter stays at two samples of 60 seconds, 120'000 ms: a span adds bytes
    // but no measured time.
    EXPECT_EQ(
        days.between(QDate(2026, 6, 1), QDate(2026, 6, 2)),
        (UsageTotals{900 + caughtUp, days.between(QDate(2026, 6, 1), QDate(2026, 6, 2)).sent, 120'000}));
}

// On the same boot the stored reading is subtracted: 12'600 - 10'600 = 2000. After a reboot the
// counters began again at zero, so the whole reading counts, 800. A reading below the stored one
// on the same boot, 400 against 10'600, is likewise counted from zero. In the last case eth0 gives
// 11'000 - 10'600 = 400, the vanished wlan0 gives nothing, and usb0 has no stored reading, so its
// 90'000 are not taken for traffic of the gap.
INSTANTIATE_TEST_SUITE_P(
    Table, CatchUp,
    ::testing::Values(CatchUpCase{"SameBoot",
                                  {"boot-a", {{kWired, 12'600, 1260}, {kWireless, 5700, 570}}},
                                  {{"eth0", 2000}, {"wlan0", 400}}},
                      CatchUpCase{"AfterAReboot",
                                  {"boot-b", {{kWired, 800, 80}, {kWireless, 200, 20}}},
                                  {{"eth0", 800}, {"wlan0", 200}}},
                      CatchUpCase{"AResetCounter",
                                  {"boot-a", {{kWired, 400, 1100}, {kWireless, 5700, 570}}},
                                  {{"eth0", 400}, {"wlan0", 400}}},
                      CatchUpCase{"OneGoneOneNew",
                                  {"boot-a", {{kWired, 11'000, 1100}, {kUsb, 90'000, 9000}}},
                                  {{"eth0", 400}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UsageHistory, ACrashLosesNothingOnceStartedAgainOnTheSameBoot)
{
    const std::int64_t start = utc("2026-06-01T10:00:00Z");
    {
        SqliteUsageStore store(path(), say());
        UsageRecorder recorder(store, "boot", say());
        std::vector<CounterReading> counters = {{kWired, 1000, 100}};
        ASSERT_TRUE(recorder.catchUp(counters, start));
        for (std::int64_t now = start + 1; now <= start + 90; ++now) {
            recorder.add(kWired, 100, 10, 1.0, now);
            counters[0].received += 100;
            counters[0].sent += 10;
            // Noted after the sample is added and before flushIfDue, so that a write stores rows
            // and counters of the same moment. With an older reading the next start would count
            // the last second again.
            recorder.noteCounters(counters);
            recorder.flushIfDue(now);
        }
        // Ends here without a write: the last 30 seconds were only in memory.
        ASSERT_TRUE(recorder.holdsUnwritten());
    }
    SqliteUsageStore store(path(), say());
    UsageRecorder recorder(store, "boot", say());
    // The write at start + 60 held 60 samples and the reading 1000 + 6000 = 7000. The counter now
    // stands at 10'500, so catching up adds 3500: the 3000 bytes of the lost 30 samples and 500
    // that passed while closed. With the 6000 written that makes 9500.
    const std::vector<CounterReading> counters = {{kWired, 1000 + 90 * 100 + 500, 100 + 90 * 10 + 50}};
    ASSERT_TRUE(recorder.catchUp(counters, start + 200));
    const UsageTotals totals = everything();
    EXPECT_EQ(totals.received, 90u * 100 + 500);
    EXPECT_EQ(totals.sent, 90u * 10 + 50);
    EXPECT_EQ(totals.measuredMs, 60'000) << "only the written minute was measured";
}

TEST_F(UsageHistory, ARenamedInterfaceKeepsItsHistoryByItsHardwareAddress)
{
    SqliteUsageStore store(path(), say());
    UsageRecorder recorder(store, "boot", say());
    const std::int64_t start = utc("2026-06-01T10:00:00Z");
    recorder.add(kWired, 1000, 100, 1.0, start);
    recorder.add(kWireless, 50, 5, 1.0, start);
    ASSERT_TRUE(recorder.flush(start + 1));
    // Same address under a new name, while the wireless interface below has no address to be known
    // by.
    const InterfaceIdentity renamed{"enp3s0", kWired.address};
    const InterfaceIdentity wirelessRenamed{"wlp2s0", ""};
    recorder.add(renamed, 2000, 200, 1.0, start + 61);
    recorder.add(wirelessRenamed, 70, 7, 1.0, start + 61);
    ASSERT_TRUE(recorder.flush(start + 62));

    UsageHistoryReader reader;
    ASSERT_EQ(reader.open(path()), UsageHistoryReader::Opening::opened);
    const auto interfaces = reader.interfaces();
    ASSERT_EQ(interfaces.size(), 3u) << "without an address a new name is a new interface";
    // The first interface keeps its id and takes the new name, so the old name is no longer
    // listed.
    EXPECT_EQ(interfaces[0].identity, renamed);
    UsageRow total;
    // The samples from before and after the renaming, 1000 + 2000, are found under the one id.
    reader.forEachQuarter({interfaces[0].id}, [&](const UsageRow& row) { total.received += row.received; });
    EXPECT_EQ(total.received, 3000u);
    EXPECT_EQ(interfaces[1].identity, kWireless);
    EXPECT_EQ(interfaces[2].identity, wirelessRenamed);
}

TEST_F(UsageHistory, AClockThatGoesBackNeverCountsAMinuteTwice)
{
    SqliteUsageStore store(path(), say());
    UsageRecorder recorder(store, "boot", say());
    const std::int64_t start = utc("2026-06-01T10:00:00Z");
    // Fills the six minutes from 10:00 to 10:05 completely, 60 samples each.
    sampleEverySecond(recorder, start, start + 360, {kWired}, 100);
    // Back to 10:01 for two minutes.
    sampleEverySecond(recorder, start + 60, start + 180, {kWired}, 100);
    ASSERT_TRUE(recorder.flush(start + 180));

    const auto minuteRows = rows("minutes");
    ASSERT_EQ(minuteRows.size(), 6u) << "no minute row appears twice";
    std::int64_t received = 0;
    for (const auto& [minute, name, rx, tx, ms] : minuteRows) {
        // The 10:05 row was already full when 120 more samples arrived. Its bytes grow to 180 *
        // 100 = 18'000, but its measured time stops at the 60'000 ms a minute can have.
        EXPECT_LE(ms, 60'000) << "minute at " << minute;
        EXPECT_GE(rx, 0);
        received += rx;
    }
    EXPECT_EQ(std::get<0>(minuteRows.back()), start + 300) << "the two minutes went to the newest one";
    EXPECT_EQ(received, 480 * 100) << "their bytes are still counted";
    // Six minutes of 60'000 ms; the two repeated minutes add bytes and no time, in the quarter
    // rows as well.
    EXPECT_EQ(everything().measuredMs, 360'000);
}

TEST_F(UsageHistory, AClockThatJumpsForwardLeavesAGap)
{
    SqliteUsageStore store(path(), say());
    UsageRecorder recorder(store, "boot", say());
    const std::int64_t start = utc("2026-06-01T10:00:00Z");
    sampleEverySecond(recorder, start, start + 120, {kWired}, 100);
    const std::int64_t jumped = utc("2026-06-01T13:00:00Z");
    sampleEverySecond(recorder, jumped, jumped + 60, {kWired}, 100);
    ASSERT_TRUE(recorder.flush(jumped + 60));

    const auto minuteRows = rows("minutes");
    // The hours in between get no rows, neither empty ones nor a share of the traffic: there are
    // just 10:00, 10:01 and 13:00.
    ASSERT_EQ(minuteRows.size(), 3u);
    EXPECT_EQ(std::get<0>(minuteRows[1]), start + 60);
    EXPECT_EQ(std::get<0>(minuteRows[2]), jumped);
    EXPECT_EQ(everything(), (UsageTotals{180 * 100, 180 * 10, 180'000}));
}

TEST_F(UsageHistory, ADeltaBeyondTheLinkIsDroppedAndSaidOnce)
{
    SqliteUsageStore store(path(), say());
    UsageRecorder recorder(store, "boot", say());
    const std::int64_t start = utc("2026-06-01T10:00:00Z");
    // The last argument gives the link's limit. The second sample exceeds it in received bytes and
    // the third in sent bytes, and either is enough to refuse a sample.
    recorder.add(kWired, 1000, 100, 1.0, start, 100.0);
    recorder.add(kWired, 100'000'000, 100, 1.0, start + 1, 100.0);
    recorder.add(kWired, 100, 100'000'000, 1.0, start + 2, 100.0);
    recorder.add(kWired, 2000, 200, 1.0, start + 3, 100.0);
    ASSERT_TRUE(recorder.flush(start + 4));
    // A refused sample is dropped whole, with its plausible direction and its second: what remains
    // is 1000 + 2000, 100 + 200 and two seconds. Two were dropped, yet one line is said.
    EXPECT_EQ(everything(), (UsageTotals{3000, 300, 2000}));
    ASSERT_EQ(said_.size(), 1u);
    EXPECT_NE(said_[0].find("eth0"), std::string::npos) << said_[0];
}

TEST_F(UsageHistory, ADamagedDatabaseIsMovedAsideAndANewOneStarts)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    const QByteArray damaged = QByteArray("this is not an SQLite database ").repeated(200);
    // A .bad file from an earlier time is put there too, so that moving the damaged database has
    // to replace it. Each file is closed at the end of its turn, which puts the content on disk
    // before the store opens it.
    for (const auto& [file, content] : {std::pair{path(), damaged}, std::pair{path() + QStringLiteral(".bad"),
                                                                              QByteArray("an older one")}}) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
    }
    SqliteUsageStore store(path(), say());
    UsageRecorder recorder(store, "boot", say());
    recorder.add(kWired, 1000, 100, 1.0, utc("2026-06-01T10:00:00Z"));
    // The one flush moves the damaged file away, creates a new database and writes the sample
    // there, so the count is not lost.
    ASSERT_TRUE(recorder.flush(utc("2026-06-01T10:00:01Z")));

    ASSERT_EQ(said_.size(), 1u);
    EXPECT_NE(said_[0].find("usage.sqlite3.bad"), std::string::npos) << said_[0];
    QFile bad(path() + QStringLiteral(".bad"));
    ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
    EXPECT_EQ(bad.readAll(), damaged);
    EXPECT_EQ(everything(), (UsageTotals{1000, 100, 1000}));
}

TEST_F(UsageHistory, ADatabaseFailingItsIntegrityCheckIsMovedAside)
{
    UsageBatch large = minutes(kWired, 0, 600'000, 10, 1);
    // The batch has 600'000 / 60 = 10'000 minutes. Its default limit would be 600'000 - 172'800 =
    // 427'200 and delete the first 7120 of them; 0 keeps them all and the file large.
    large.keepMinutesFromUtc = 0;
    ASSERT_EQ(SqliteUsageStore(path(), say()).write(large), UsageStore::WriteResult::written);
    {
        // Overwrite the middle of the file, past its header, so that it opens but its pages are wrong.
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // More than 16 pages of 4096 bytes means that the 8 pages written from the middle stay
        // inside the file and replace content rather than append to it.
        ASSERT_GT(file.size(), 16 * 4096);
        file.seek(file.size() / 2);
        file.write(QByteArray(8 * 4096, '\x5a'));
    }
    SqliteUsageStore store(path(), say());
    ASSERT_EQ(store.write(minutes(kWired, 700'000, 700'060, 10, 1)), UsageStore::WriteResult::written);
    ASSERT_EQ(said_.size(), 1u);
    EXPECT_NE(said_[0].find(".bad"), std::string::npos) << said_[0];
    // Just the new minute is left; the earlier rows went with the file that was moved aside.
    EXPECT_EQ(everything(), (UsageTotals{10, 1, 60'000}));
}

TEST_F(UsageHistory, ABusyDatabaseDelaysTheWriteAndTheCountsWait)
{
    SqliteUsageStore store(path(), say());
    UsageRecorder recorder(store, "boot", say());
    const std::int64_t start = utc("2026-06-01T10:00:00Z");
    recorder.add(kWired, 1000, 100, 1.0, start);
    // Opens the database before it is locked, so that the later flush is held up in writing and
    // not in opening.
    ASSERT_TRUE(recorder.flush(start + 1));
    {
        SqliteConnection other(path(), SqliteConnection::Mode::readWrite);
        // Takes SQLite's single write lock without changing anything, so any other writer finds
        // the database busy until the ROLLBACK.
        other.execute("BEGIN IMMEDIATE");
        recorder.add(kWired, 2000, 200, 1.0, start + 2);
        const auto before = std::chrono::steady_clock::now();
        EXPECT_FALSE(recorder.flush(start + 3));
        // Loose: the wait is 50 ms, a busy machine may take longer, never seconds.
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
        EXPECT_TRUE(recorder.holdsUnwritten());
        other.execute("ROLLBACK");
    }
    // Writes the sample that was held back; together with the first one the total is 1000 + 2000
    // over two seconds.
    ASSERT_TRUE(recorder.flush(start + 61));
    EXPECT_TRUE(said_.empty()) << "a busy database is no fault to report";
    EXPECT_EQ(everything(), (UsageTotals{3000, 300, 2000}));
}

TEST_F(UsageHistory, ADatabaseBusyWhenFirstOpenedIsBusyNotAFault)
{
    ASSERT_EQ(SqliteUsageStore(path(), say()).write(minutes(kWired, 0, 60, 10, 1)),
              UsageStore::WriteResult::written);
    // A new store that has opened nothing yet, so its first write meets the lock while opening.
    // The database was made beforehand, so that there is one to lock.
    SqliteUsageStore store(path(), say());
    {
        SqliteConnection other(path(), SqliteConnection::Mode::readWrite);
        other.execute("BEGIN IMMEDIATE");
        EXPECT_EQ(store.write(minutes(kWired, 60, 120, 10, 1)), UsageStore::WriteResult::busy);
        other.execute("ROLLBACK");
    }
    // The same store takes the same batch once the lock is gone; busy leaves it usable and says
    // nothing.
    EXPECT_EQ(store.write(minutes(kWired, 60, 120, 10, 1)), UsageStore::WriteResult::written);
    EXPECT_TRUE(said_.empty());
}

TEST_F(UsageHistory, ADatabaseOfANewerVersionIsLeftAlone)
{
    SqliteUsageStore(path(), say()).write(minutes(kWired, 0, 60, 10, 1));
    // Raises the stored version above the one this code writes. Both unnamed objects are closed by
    // the end of their statements, so the store below opens the file afresh.
    SqliteConnection(path(), SqliteConnection::Mode::readWrite).execute("PRAGMA user_version = 99");
    SqliteUsageStore store(path(), say());
    UsageRecorder recorder(store, "boot", say());
    recorder.add(kWired, 1000, 100, 1.0, 120);
    // Unlike a damaged file, a newer one is neither moved aside nor replaced: the flush fails, one
    // line is said, and the version is still 99 afterwards.
    EXPECT_FALSE(recorder.flush(121));
    ASSERT_EQ(said_.size(), 1u);
    EXPECT_NE(said_[0].find("newer"), std::string::npos) << said_[0];
    EXPECT_FALSE(QFileInfo::exists(path() + QStringLiteral(".bad")));
    EXPECT_EQ(SqliteConnection(path(), SqliteConnection::Mode::readOnly).userVersion(), 99);
}

} // namespace
} // namespace pellora::history
