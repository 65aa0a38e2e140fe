// pellora --usage's report of a usage history made for the test, in a zone and at a moment handed in.
#include "app/history/sqlite_database.h"
#include "host/usage_report.h"
#include "tests/app/history/history_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace pellora::host {
namespace {

using history::InterfaceIdentity;
using history::SqliteUsageStore;
using history::UsageBatch;
using history::UsageStore;
using history::testing::utc;

// One interface has an address and the other has none. The empty address comes out as null in the
// JSON report, and eth0 can be asked for by either of its two identities.
const InterfaceIdentity kWired{"eth0", "00:11:22:33:44:55"};
const InterfaceIdentity kWireless{"wlan0", ""};

// What one run of the report left behind: its exit status and the full text of its two streams.
struct Printed
{
    // No test expects -1, so a status that was not filled in cannot pass for a real one.
    int status = -1;
    std::string out;
    std::string err;
};

// Takes over the stream: it reads from the start, since the report left the position at the end of
// what it wrote, and then closes it, which also deletes a file made by tmpfile.
std::string readAll(std::FILE* file)
{
    std::rewind(file);
    std::string text;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        text.append(buffer, got);
    std::fclose(file);
    return text;
}

// True for exactly one newline, standing at the very end: "a\n" passes, while "", "a" and "a\nb\n"
// do not. The error tests use it to keep failures to a single line.
bool isOneLine(const std::string& text)
{
    return !text.empty() && text.back() == '\n' && std::count(text.begin(), text.end(), '\n') == 1;
}

// Tests store traffic with write(), run the report with print() and check the status and both
// streams. gtest builds a new fixture for each test, so no usage carries over. The amounts given
// to minutes() are per minute: a span of 120 seconds at 2000 and 200 adds 4000 bytes received, 400
// sent and 120 seconds measured.
class UsageReport : public history::testing::HistoryFolder
{
protected:
    // Shorthand for a request with neither billing settings nor the alert, which keep the defaults
    // of UsageRequest. The default moment is 14:00 in Berlin, as June is UTC+2 there, so "today"
    // is 15 June and began at 22:00 UTC on the 14th.
    Printed print(UsageRequest::Format format, QStringList interfaces = {},
                  std::int64_t now = utc("2026-06-15T12:00:00Z"), const char* zone = "Europe/Berlin")
    {
        return print({format, std::move(interfaces)}, now, zone);
    }

    // Passing the moment and the zone in keeps the expected days, cycles and paces independent of
    // the clock and the settings of the machine running the test.
    Printed print(const UsageRequest& request, std::int64_t now = utc("2026-06-15T12:00:00Z"),
                  const char* zone = "Europe/Berlin")
    {
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        Printed printed;
        printed.status = printUsageReport(request, path(), history_, QTimeZone(zone), now, out, err);
        printed.out = readAll(out);
        printed.err = readAll(err);
        return printed;
    }

    void write(const UsageBatch& batch)
    {
        // The store is a temporary, so the database is closed again before this returns, and a
        // later print() finds no writer unless the test opens one itself. A failed ASSERT leaves
        // only this method; the calling test goes on.
        ASSERT_EQ(SqliteUsageStore(path(), say()).write(batch), UsageStore::WriteResult::written);
    }

    // Passed to the report on each print(). Tests replace it to see whether the module is asked
    // for, or what is said when it cannot be loaded.
    history::HistoryModuleSource history_ = history::testing::linkedHistory();

    // The folder's files with their sizes and times.
    QStringList folderListing() const
    {
        // entryInfoList sorts by name, so two listings are equal only if no file was added,
        // removed, resized or given another modification time in between.
        QStringList listing;
        for (const QFileInfo& file : QDir(folder()).entryInfoList(QDir::Files))
            listing << file.fileName() + u' ' + QString::number(file.size()) + u' ' +
                           file.lastModified().toString(Qt::ISODateWithMs);
        return listing;
    }
};

TEST_F(UsageReport, WithoutHistorySaysHowToKeepOneAndCreatesNothing)
{
    // Each format must fail alike: status 1, nothing on the output stream for a consumer to
    // mistake for a report, and one line of advice naming the setting.
    for (const auto format :
         {UsageRequest::Format::text, UsageRequest::Format::json, UsageRequest::Format::csv}) {
        const Printed printed = print(format);
        EXPECT_EQ(printed.status, 1);
        EXPECT_TRUE(printed.out.empty());
        EXPECT_TRUE(isOneLine(printed.err)) << printed.err;
        EXPECT_NE(printed.err.find("\"Keep usage history\""), std::string::npos) << printed.err;
    }
    // The test never calls write(), so if the folder exists here, the report made it.
    EXPECT_FALSE(QFileInfo::exists(folder()));
}

TEST_F(UsageReport, WithoutADatabaseTheHistoryModuleIsNotLoaded)
{
    // Being called is itself the failure. ADD_FAILURE does not stop the run, so a null module is
    // still returned and the checks below are made as well.
    history_ = [](std::string&) -> const history::HistoryModule* {
        ADD_FAILURE() << "the module was asked for";
        return nullptr;
    };
    const Printed printed = print(UsageRequest::Format::text);
    EXPECT_EQ(printed.status, 1);
    EXPECT_NE(printed.err.find("\"Keep usage history\""), std::string::npos) << printed.err;
}

TEST_F(UsageReport, AHistoryModuleThatCannotBeLoadedIsOneLine)
{
    // A database has to exist first: without one the report ends before it asks for the module, as
    // the test above shows.
    write(minutes(kWired, utc("2026-06-15T08:00:00Z"), utc("2026-06-15T08:01:00Z"), 1000, 10));
    const QTemporaryDir empty;
    // The only folder searched is an empty one, so the load must fail, and the message has to name
    // that folder.
    history_ = history::historyModuleIn({empty.path()});
    const Printed printed = print(UsageRequest::Format::json);
    EXPECT_EQ(printed.status, 1);
    EXPECT_TRUE(printed.out.empty());
    EXPECT_TRUE(isOneLine(printed.err)) << printed.err;
    EXPECT_NE(printed.err.find("cannot read the usage history"), std::string::npos) << printed.err;
    EXPECT_NE(printed.err.find("cannot find"), std::string::npos) << printed.err;
    EXPECT_NE(printed.err.find(empty.path().toStdString()), std::string::npos) << printed.err;
}

TEST_F(UsageReport, ADamagedDatabaseIsOneLineAndLeftAsItIs)
{
    // Nothing has been stored yet, so the folder for the file must be made by hand.
    ASSERT_TRUE(QDir().mkpath(folder()));
    {
        // The inner block closes the file, which puts all 6600 bytes on disk before the listing is
        // taken. A later flush would change the size or time and look like the report's doing.
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("not a database at all ").repeated(300));
    }
    const QStringList before = folderListing();
    const Printed printed = print(UsageRequest::Format::json);
    EXPECT_EQ(printed.status, 1);
    EXPECT_TRUE(printed.out.empty());
    EXPECT_TRUE(isOneLine(printed.err)) << printed.err;
    EXPECT_NE(printed.err.find("damaged"), std::string::npos) << printed.err;
    EXPECT_EQ(folderListing(), before) << "nothing moved, created or changed";
}

TEST_F(UsageReport, JsonListsTodayTheLast31DaysAndTheLast25MonthsThatHoldData)
{
    // A minute on the first of each month from January 2024 to June 2026 (30 months), 10:00 UTC.
    for (QDate month(2024, 1, 1); month <= QDate(2026, 6, 1); month = month.addMonths(1)) {
        // 10:00 UTC is 11:00 or 12:00 in Berlin, well away from midnight, so each of these minutes
        // falls on the same date in both zones.
        const std::int64_t at = QDateTime(month, QTime(10, 0), QTimeZone::utc()).toSecsSinceEpoch();
        write(minutes(kWired, at, at + 60, 1000, 100));
    }
    // And 10 more days in June 2026, the last of them today; wlan0 only on the 14th.
    for (int day = 6; day <= 15; ++day) {
        const std::int64_t at =
            QDateTime(QDate(2026, 6, day), QTime(10, 0), QTimeZone::utc()).toSecsSinceEpoch();
        // Two minutes a day at 2000 and 200: 4000 bytes received, 400 sent and 120 seconds for
        // each of the ten days.
        write(minutes(kWired, at, at + 120, 2000, 200));
    }
    // This span crosses midnight in Berlin but not in UTC. Days cut in UTC would put all 200 bytes
    // on the 14th and leave today at 4000 instead of 4100.
    write(minutes(kWireless, utc("2026-06-14T21:50:00Z"), utc("2026-06-14T22:10:00Z"), 10, 1));

    const Printed printed = print(UsageRequest::Format::json);
    ASSERT_EQ(printed.status, 0) << printed.err;
    EXPECT_TRUE(printed.err.empty());
    const auto report = nlohmann::json::parse(printed.out);
    EXPECT_EQ(report["version"], 1);
    EXPECT_EQ(report["timezone"], "Europe/Berlin");
    EXPECT_EQ(report["interfaces"],
              nlohmann::json::parse(R"([{"name": "eth0", "address": "00:11:22:33:44:55"},
                                        {"name": "wlan0", "address": null}])"));
    // wlan0's 20 minutes are 23:50 to 00:10 in Berlin (UTC+2): 10 minutes on each day.
    EXPECT_EQ(report["today"], nlohmann::json::parse(R"({"date": "2026-06-15", "rx": 4100, "tx": 410,
                                                          "seconds": 720})"));
    const auto& days = report["days"];
    // 40 days hold data, the 30 firsts and the 10 days in June, so the list is cut at 31. Days
    // without data take no place in it.
    ASSERT_EQ(days.size(), 31u);
    EXPECT_EQ(days[0], report["today"]);
    EXPECT_EQ(days[1],
              nlohmann::json::parse(R"({"date": "2026-06-14", "rx": 4100, "tx": 410, "seconds": 720})"));
    // Newest first and no date twice: ISO dates compare as text in the order of time.
    for (std::size_t i = 1; i < days.size(); ++i)
        EXPECT_GT(days[i - 1]["date"].get<std::string>(), days[i]["date"].get<std::string>());
    // 11 days in June, then the first of 20 months before.
    EXPECT_EQ(days[30]["date"], "2024-10-01");

    const auto& months = report["months"];
    // 30 months were stored; the 25 newest reach back from June 2026 to June 2024, and the five
    // before that are dropped.
    ASSERT_EQ(months.size(), 25u);
    // June 2026: the 1st, 10 days of 4000 B, wlan0's 200 B.
    EXPECT_EQ(months[0],
              nlohmann::json::parse(R"({"month": "2026-06", "rx": 41200, "tx": 4120, "seconds": 2460})"));
    // Only the single minute on 1 May lies in this month, so nothing from June has leaked into it.
    EXPECT_EQ(months[1],
              nlohmann::json::parse(R"({"month": "2026-05", "rx": 1000, "tx": 100, "seconds": 60})"));
    EXPECT_EQ(months[24]["month"], "2024-06");
}

TEST_F(UsageReport, TextGivesTheFivePeriodsInThePanelsUnits)
{
    // Today (Monday 15 June 2026): 1.5 MiB received, 3 KiB sent over 60 s measured.
    write(minutes(kWired, utc("2026-06-15T08:00:00Z"), utc("2026-06-15T08:01:00Z"), 1'572'864, 3072));
    // Yesterday, and the 9th (within the last 7 days), and 2 May (last month).
    write(minutes(kWired, utc("2026-06-14T08:00:00Z"), utc("2026-06-14T08:01:00Z"), 512, 0));
    // The 9th is the earliest of the seven days that end on the 15th. Three measured minutes then
    // share about 1.0 GB, which gives 5.7 MB/s: averages divide by the seconds measured, not by
    // the length of the period.
    write(minutes(kWired, utc("2026-06-09T08:00:00Z"), utc("2026-06-09T08:01:00Z"), 1'073'741'824, 0));
    // One day too early for the last 7 days, so it counts only for the month. Its 100 bytes do not
    // show in the total, but its minute does in the average: four minutes instead of three bring
    // 5.7 MB/s down to 4.3 MB/s.
    write(minutes(kWired, utc("2026-06-08T08:00:00Z"), utc("2026-06-08T08:01:00Z"), 100, 0));
    write(minutes(kWired, utc("2026-05-02T08:00:00Z"), utc("2026-05-02T08:01:00Z"), 2048, 2048));

    const Printed printed = print(UsageRequest::Format::text);
    ASSERT_EQ(printed.status, 0) << printed.err;
    EXPECT_EQ(printed.out, "Usage history of eth0, days in Europe/Berlin\n"
                           "                Received       Sent      Total   Average received / sent\n"
                           "Today             1.5 MB     3.0 KB     1.5 MB   25.6 KB/s / 51.2 B/s\n"
                           "Yesterday        512.0 B      0.0 B    512.0 B   8.5 B/s / 0.0 B/s\n"
                           "Last 7 days       1.0 GB     3.0 KB     1.0 GB   5.7 MB/s / 17.1 B/s\n"
                           "This month        1.0 GB     3.0 KB     1.0 GB   4.3 MB/s / 12.8 B/s\n"
                           "Last month        2.0 KB     2.0 KB     4.0 KB   34.1 B/s / 34.1 B/s\n");
}

TEST_F(UsageReport, CsvGivesTheQuarterHourRows)
{
    // The span crosses 08:15, so it must come out as two rows with one minute each, not as one row
    // of 2000 bytes.
    write(minutes(kWired, utc("2026-06-15T08:14:00Z"), utc("2026-06-15T08:16:00Z"), 1000, 10));
    write(minutes(kWireless, utc("2026-06-15T08:00:00Z"), utc("2026-06-15T08:01:00Z"), 7, 1));
    Printed printed = print(UsageRequest::Format::csv);
    ASSERT_EQ(printed.status, 0) << printed.err;
    // Rows go by start time first, so wlan0's 08:00 row stands between the two of eth0 although it
    // was written last.
    EXPECT_EQ(printed.out, "start_utc,interface,rx,tx,seconds\n"
                           "2026-06-15T08:00:00Z,eth0,1000,10,60\n"
                           "2026-06-15T08:00:00Z,wlan0,7,1,60\n"
                           "2026-06-15T08:15:00Z,eth0,1000,10,60\n");

    printed = print(UsageRequest::Format::csv, {QStringLiteral("wlan0")});
    EXPECT_EQ(printed.out, "start_utc,interface,rx,tx,seconds\n"
                           "2026-06-15T08:00:00Z,wlan0,7,1,60\n");
}

TEST_F(UsageReport, InterfaceNarrowsItByNameOrAddress)
{
    write(minutes(kWired, utc("2026-06-15T08:00:00Z"), utc("2026-06-15T08:01:00Z"), 1000, 10));
    write(minutes(kWireless, utc("2026-06-15T08:00:00Z"), utc("2026-06-15T08:01:00Z"), 7, 1));
    // Either identity must pick out the same single interface, leaving wlan0's 7 bytes out of the
    // total.
    for (const QString& wanted : {QStringLiteral("eth0"), QStringLiteral("00:11:22:33:44:55")}) {
        const Printed printed = print(UsageRequest::Format::json, {wanted});
        ASSERT_EQ(printed.status, 0) << printed.err;
        const auto report = nlohmann::json::parse(printed.out);
        EXPECT_EQ(report["interfaces"].size(), 1u);
        EXPECT_EQ(report["today"]["rx"], 1000);
    }
    // Several interfaces are added up: 1000 and 7 bytes.
    const Printed both = print(UsageRequest::Format::json, {QStringLiteral("eth0"), QStringLiteral("wlan0")});
    EXPECT_EQ(nlohmann::json::parse(both.out)["today"]["rx"], 1007);

    // An interface the history does not know is an error that names it, not a report of zero
    // usage.
    const Printed unknown = print(UsageRequest::Format::json, {QStringLiteral("eth9")});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_TRUE(unknown.out.empty());
    EXPECT_TRUE(isOneLine(unknown.err)) << unknown.err;
    EXPECT_NE(unknown.err.find("eth9"), std::string::npos);
}

TEST_F(UsageReport, ReadsWhileTheMeterHoldsTheDatabase)
{
    // Unlike write(), this keeps the store open for the whole test, as a running meter would.
    SqliteUsageStore store(path(), say());
    ASSERT_EQ(
        store.write(minutes(kWired, utc("2026-06-15T08:00:00Z"), utc("2026-06-15T08:01:00Z"), 1000, 10)),
        UsageStore::WriteResult::written);
    history::SqliteConnection writer(path(), history::SqliteConnection::Mode::readWrite);
    // IMMEDIATE takes SQLite's write lock at once, so the report runs while another connection is
    // in the middle of a write transaction.
    writer.execute("BEGIN IMMEDIATE");
    // Inside the open transaction the row now holds 1001. The report must neither wait for the
    // lock nor see this value, only the committed 1000.
    writer.execute("UPDATE quarters SET rx = rx + 1");
    const Printed printed = print(UsageRequest::Format::json);
    ASSERT_EQ(printed.status, 0) << printed.err;
    EXPECT_EQ(nlohmann::json::parse(printed.out)["today"]["rx"], 1000) << "what was committed";
    writer.execute("ROLLBACK");
}

TEST_F(UsageReport, ReadingLeavesTheDatabaseAsItIs)
{
    write(minutes(kWired, utc("2026-06-15T08:00:00Z"), utc("2026-06-15T08:01:00Z"), 1000, 10));
    // Compares the content as well as the time, so a rewrite with the same size is noticed too.
    // The lambda returns a value, which rules out ASSERT here, hence EXPECT.
    const auto database = [this] {
        QFile file(path());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return std::pair{file.readAll(), QFileInfo(path()).lastModified()};
    };
    const auto before = database();
    for (const auto format :
         {UsageRequest::Format::text, UsageRequest::Format::json, UsageRequest::Format::csv})
        EXPECT_EQ(print(format).status, 0);
    EXPECT_EQ(database(), before);
    EXPECT_FALSE(QFileInfo::exists(path() + QStringLiteral(".bad")));
}

TEST_F(UsageReport, ReadingLeavesTheFolderAsItFoundIt)
{
    write(minutes(kWired, utc("2026-06-15T08:00:00Z"), utc("2026-06-15T08:01:00Z"), 1000, 10));
    const QStringList closed = folderListing();
    // write() closed its store, so only the database itself may be left; otherwise the comparison
    // below would start from files that were about to go.
    ASSERT_EQ(closed.size(), 1) << "the last writer removed its -wal and -shm: "
                                << closed.join(u' ').toStdString();
    // With no other connection open, any side files that reading brings about must be gone again
    // when the report ends.
    for (const auto format :
         {UsageRequest::Format::text, UsageRequest::Format::json, UsageRequest::Format::csv})
        ASSERT_EQ(print(format).status, 0);
    EXPECT_EQ(folderListing().join(u' ').toStdString(), closed.join(u' ').toStdString());

    // While the meter holds the database its -wal and -shm stay, and so does what they hold.
    SqliteUsageStore store(path(), say());
    ASSERT_EQ(store.write(minutes(kWired, utc("2026-06-15T09:00:00Z"), utc("2026-06-15T09:01:00Z"), 500, 5)),
              UsageStore::WriteResult::written);
    const QStringList held = folderListing();
    // The database, its -wal and its -shm. The second half proves nothing unless the open store
    // really keeps them there.
    ASSERT_EQ(held.size(), 3) << held.join(u' ').toStdString();
    const Printed printed = print(UsageRequest::Format::json);
    ASSERT_EQ(printed.status, 0) << printed.err;
    // The earlier 1000 bytes and the 500 the open store has just committed: a report that read the
    // main file alone could miss the latter.
    EXPECT_EQ(nlohmann::json::parse(printed.out)["today"]["rx"], 1500);
    EXPECT_EQ(folderListing().join(u' ').toStdString(), held.join(u' ').toStdString());
}

// The result of BillingDay::of is dereferenced without a check, so pass only a day that it
// accepts; the tests use 1, 11 and 20. Without a limit, the counting has nothing to be measured
// against.
history::BillingSettings billing(int day, std::optional<std::uint64_t> limit,
                                 history::LimitCounting counting = history::LimitCounting::Total)
{
    return {*history::BillingDay::of(day), limit, counting};
}

TEST_F(UsageReport, AlertExitsByWhereTheCycleStandsAgainstTheLimit)
{
    // 60,000 bytes received and 6,000 sent on 10 June; at noon UTC on the 15th the cycle from 1 June is
    // 14 days and 14 hours into its 30 days (from midnight in Berlin) and on pace for about 2.06 times
    // that.
    write(minutes(kWired, utc("2026-06-10T08:00:00Z"), utc("2026-06-10T09:00:00Z"), 1000, 100));
    using history::LimitCounting;
    // Status 0 means no limit or a pace within it, 2 a pace beyond the limit, and 1 a limit
    // already reached, which wins over the pace. With 66,000 bytes used and about 135,800
    // expected, limits of 300,000, 100,000 and 66,000 give 0, 2 and 1. Counting only the 60,000
    // received against 66,000 turns 1 into 2. Percentages are cut, not rounded: 90.9 shows as 90.
    const struct
    {
        history::BillingSettings billing;
        int status;
        const char* line;
    } cases[] = {
        {billing(1, std::nullopt), 0,
         "pellora: this cycle used 64.5 KB, on pace for 132.6 KB, no limit set\n"},
        {billing(1, 300'000), 0,
         "pellora: this cycle used 64.5 KB of 293.0 KB (22 %), on pace for 132.6 KB\n"},
        {billing(1, 100'000), 2,
         "pellora: this cycle used 64.5 KB of 97.7 KB (66 %), on pace for 132.6 KB\n"},
        {billing(1, 66'000), 1,
         "pellora: this cycle used 64.5 KB of 64.5 KB (100 %), on pace for 132.6 KB\n"},
        {billing(1, 66'000, LimitCounting::Received), 2,
         "pellora: this cycle used 58.6 KB of 64.5 KB (90 %), on pace for 120.5 KB\n"},
        // From the 11th the cycle began after the traffic.
        {billing(11, 66'000), 0, "pellora: this cycle used 0.0 B of 64.5 KB (0 %), on pace for 0.0 B\n"},
    };
    for (const auto& c : cases) {
        // The last member asks for the alert, which replaces the tables of the text format with a
        // single line.
        UsageRequest request{UsageRequest::Format::text, {}, c.billing, true};
        const Printed printed = print(request);
        // The expected line is printed on a mismatch because it tells which case of the table
        // failed.
        EXPECT_EQ(printed.status, c.status) << c.line;
        EXPECT_EQ(printed.out, c.line);
        // Reaching the limit is a result, not an error, so even with status 1 or 2 the line goes
        // to the output stream.
        EXPECT_TRUE(printed.err.empty()) << printed.err;
    }
}

TEST_F(UsageReport, AlertWithoutHistoryCountsNothingUsedAndAnUnreadableOneIsStatus3)
{
    // No history is no error for the alert, whereas the plain report exits with 1 for it. The
    // limit stays below 1024 and is therefore shown in bytes.
    const UsageRequest request{UsageRequest::Format::text, {}, billing(1, 1000), true};
    Printed printed = print(request);
    EXPECT_EQ(printed.status, 0) << printed.err;
    EXPECT_EQ(printed.out, "pellora: this cycle used 0.0 B of 1000.0 B (0 %), on pace for 0.0 B\n");

    ASSERT_TRUE(QDir().mkpath(folder()));
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("not a database at all ").repeated(300));
    // The file object lives until the end of the test, so it has to be closed by hand for the
    // report to find the bytes on disk.
    file.close();
    printed = print(request);
    // 1 and 2 already tell where the cycle stands against its limit, so a history that cannot be
    // read needs a status of its own.
    EXPECT_EQ(printed.status, 3);
    EXPECT_TRUE(printed.out.empty());
    EXPECT_TRUE(isOneLine(printed.err)) << printed.err;
}

TEST_F(UsageReport, TextAddsTheCyclesOnceABillingDayOrALimitIsSet)
{
    write(minutes(kWired, utc("2026-06-10T08:00:00Z"), utc("2026-06-10T08:01:00Z"), 2048, 1024));
    write(minutes(kWired, utc("2026-05-25T08:00:00Z"), utc("2026-05-25T08:01:00Z"), 1024, 0));
    write(minutes(kWired, utc("2026-04-25T08:00:00Z"), utc("2026-04-25T08:01:00Z"), 4096, 0));

    // Kept as the yardstick for the next print: the cycles must follow this text and leave it
    // unchanged.
    const std::string plain = print(UsageRequest::Format::text).out;
    EXPECT_EQ(plain.find("cycle"), std::string::npos) << plain;

    // Cycles from the 20th: this one holds 25 May and 10 June, the last one 25 April.
    Printed printed = print({UsageRequest::Format::text, {}, billing(20, std::nullopt)});
    ASSERT_EQ(printed.status, 0) << printed.err;
    // The current cycle adds 2048 and 1024 bytes received over 120 seconds, hence 25.6 B/s. Five
    // days are left because today counts: the 15th to the 19th. substr throws if the output is
    // shorter than the plain report, which also fails the test.
    EXPECT_EQ(
        printed.out.substr(plain.size()),
        "This cycle        3.0 KB     1.0 KB     4.0 KB   25.6 B/s / 8.5 B/s\n"
        "Last cycle        4.0 KB      0.0 B     4.0 KB   68.3 B/s / 0.0 B/s\n"
        "This cycle runs 2026-05-20 to 2026-06-19, 5 days left; last cycle ran 2026-04-20 to 2026-05-19\n");
    EXPECT_EQ(printed.out.substr(0, plain.size()), plain);

    // Day 1 with a limit: setting the limit is enough to bring up the cycles. Of 8192 bytes 3072
    // are used, 37.5 % cut to 37, and 30 days over the 14 days and 14 hours gone make 3.0 KB into
    // 6.2 KB.
    printed = print({UsageRequest::Format::text, {}, billing(1, std::uint64_t{8} << 10)});
    EXPECT_NE(printed.out.find("This cycle runs 2026-06-01 to 2026-06-30, 16 days left; last cycle ran "
                               "2026-05-01 to 2026-05-31\n"
                               "Limit 8.0 KB a cycle (total): 3.0 KB used (37 %), on pace for 6.2 KB\n"),
              std::string::npos)
        << printed.out;
}

TEST_F(UsageReport, JsonGainsTheCyclesAndTheLimit)
{
    write(minutes(kWired, utc("2026-06-10T08:00:00Z"), utc("2026-06-10T08:01:00Z"), 2048, 1024));
    write(minutes(kWired, utc("2026-05-25T08:00:00Z"), utc("2026-05-25T08:01:00Z"), 1024, 0));
    // No billing settings are given here, yet the JSON lists the cycles, counted from day 1; the
    // text report leaves them out in that case. Only the running cycle has days_left.
    Printed printed = print(UsageRequest::Format::json);
    auto report = nlohmann::json::parse(printed.out);
    EXPECT_EQ(report["billing_day"], 1);
    EXPECT_EQ(report["cycles"], nlohmann::json::parse(R"([
        {"first": "2026-06-01", "last": "2026-06-30", "rx": 2048, "tx": 1024, "seconds": 60, "days_left": 16},
        {"first": "2026-05-01", "last": "2026-05-31", "rx": 1024, "tx": 0, "seconds": 60}])"));
    EXPECT_TRUE(report["limit"].is_null());

    // From the 20th, 25 May and 10 June share a cycle, so 1024 and 2048 bytes make 3072. The 1024
    // sent do not count towards a limit on received bytes, so the fraction is 3072 of 4096, or
    // 0.75.
    printed = print({UsageRequest::Format::json, {}, billing(20, 4096, history::LimitCounting::Received)});
    report = nlohmann::json::parse(printed.out);
    EXPECT_EQ(report["billing_day"], 20);
    EXPECT_EQ(report["cycles"][0]["rx"], 3072);
    EXPECT_EQ(report["cycles"][0]["first"], "2026-05-20");
    EXPECT_EQ(report["limit"]["bytes"], 4096);
    EXPECT_EQ(report["limit"]["text"], "4 KB");
    EXPECT_EQ(report["limit"]["counts"], "received");
    EXPECT_EQ(report["limit"]["used"], 3072);
    EXPECT_DOUBLE_EQ(report["limit"]["fraction"].get<double>(), 0.75);
    EXPECT_TRUE(report["limit"]["pace"].is_number());
}

TEST_F(UsageReport, ReadsAHistoryInAFolderItCannotWrite)
{
    // As root permissions do not stop a write: a read-only mount does.
    const QByteArray mountPoint = QFile::encodeName(home_.path());
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        // The mount has to come before the write: it covers whatever is in the folder, and the
        // database must end up inside it to become read-only with it.
        ASSERT_EQ(
            ::mount("tmpfs", mountPoint.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,mode=0700"), 0)
            << std::strerror(errno);
    }
    write(minutes(kWired, utc("2026-06-15T08:00:00Z"), utc("2026-06-15T08:01:00Z"), 1000, 10));
    // Reading a database in write-ahead mode normally needs a -shm file. The case is only tested
    // if that file is absent and, in a folder closed to writing, cannot be made.
    ASSERT_FALSE(QFileInfo::exists(path() + QStringLiteral("-shm"))) << "closed by its last writer";
    if (asRoot) {
        // A remount changes the flags and keeps the content, where a second mount would hide the
        // database just written. The other flags are repeated because a remount sets them anew.
        ASSERT_EQ(::mount("tmpfs", mountPoint.constData(), "tmpfs",
                          MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr),
                  0)
            << std::strerror(errno);
    } else {
        // The owner may still list and enter the folder but can create nothing in it; the database
        // file keeps its own permissions.
        ASSERT_TRUE(QFile::setPermissions(folder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }

    const Printed printed = print(UsageRequest::Format::json);
    // Unmounted before the checks, since a failed ASSERT leaves the test at once and would skip
    // it. MNT_DETACH takes the mount out of the tree even if something still has a file open
    // there.
    if (asRoot)
        ::umount2(mountPoint.constData(), MNT_DETACH);
    ASSERT_EQ(printed.status, 0) << printed.err;
    EXPECT_EQ(nlohmann::json::parse(printed.out)["today"]["rx"], 1000);
}

} // namespace
} // namespace pellora::host
