// pellora --usage started as a child process without a display, over a usage history made for it.
#include "app/history/sqlite_usage_store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using pellora::history::InterfaceIdentity;
using pellora::history::SqliteUsageStore;
using pellora::history::UsageBatch;
using pellora::history::UsageStore;

// Milliseconds allowed for a single wait on the child; run() waits for the start and then for the
// end, each with this bound of its own.
constexpr int kWaitMs = 60'000;

// What one run of the child left behind. The status is -1 unless the child exited by itself, so a
// crash cannot pass for the 1 or 2 that a test expects.
struct Outcome
{
    int status = -1;
    std::string out;
    std::string err;
};

// True for exactly one line with its newline: "a\n" passes, while "a", "a\nb\n" and an empty text
// do not. The empty check comes first because back() needs at least one character.
bool isOneLine(const std::string& text)
{
    return !text.empty() && text.back() == '\n' && std::count(text.begin(), text.end(), '\n') == 1;
}

// The child sees only environment_ and three temporary folders, so neither the history nor the
// settings of whoever runs the tests reach it. A test prepares files through keepAMinute() or
// writeSettings(), then calls run().
class UsageProgram : public ::testing::Test
{
protected:
    UsageProgram()
    {
        // QT_QPA_PLATFORM goes too, so that an inherited platform choice cannot hide a need for a
        // display.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment_.remove(QString::fromLatin1(name));
        environment_.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        environment_.insert(QStringLiteral("XDG_DATA_HOME"), data_.path());
        environment_.insert(QStringLiteral("XDG_CONFIG_HOME"), config_.path());
        // A fixed zone 5 h 45 min ahead of UTC, which the reports must name whatever zone the host
        // has.
        environment_.insert(QStringLiteral("TZ"), QStringLiteral("Asia/Kathmandu"));
    }

    // Lies under XDG_DATA_HOME, so the store that a test fills and the child read the same file.
    QString path() const { return data_.filePath(QStringLiteral("pellora/usage.sqlite3")); }

    Outcome run(const QStringList& arguments)
    {
        QProcess process;
        process.setProcessEnvironment(environment_);
        process.start(QStringLiteral(PELLORA_PROGRAM), arguments);
        EXPECT_TRUE(process.waitForStarted(kWaitMs)) << process.errorString().toStdString();
        EXPECT_TRUE(process.waitForFinished(kWaitMs)) << "still running";
        // An exit code means something only after a normal exit. The two channels stay apart
        // because tests check which of them a line went to.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                process.readAllStandardOutput().toStdString(), process.readAllStandardError().toStdString()};
    }

    // One minute of eth0 that ended a minute ago.
    void keepAMinute(std::uint64_t received, std::uint64_t sent)
    {
        // The whole division drops the seconds, then steps back one minute: at second 125 it gives
        // (2 - 1) * 60 = 60, the finished minute from 60 to 120.
        const std::int64_t start = (QDateTime::currentSecsSinceEpoch() / 60 - 1) * 60;
        const InterfaceIdentity wired{"eth0", "00:11:22:33:44:55"};
        UsageBatch batch;
        batch.interfaces = {wired};
        batch.minutes = {{start, wired.key(), received, sent, 60'000}};
        batch.counters = {"boot", start + 60, {}};
        // Whatever line the store hands to this callback fails the test. The store is local, so it
        // is gone before the child starts.
        SqliteUsageStore store(path(), [](const std::string& line) { ADD_FAILURE() << line; });
        ASSERT_EQ(store.write(batch), UsageStore::WriteResult::written);
    }

    // Replaces the whole file, since WriteOnly truncates it, so a second call leaves nothing of
    // the first. The file closes on return, which puts the text on disk before the next run().
    void writeSettings(const QByteArray& text)
    {
        ASSERT_TRUE(QDir(config_.path()).mkpath(QStringLiteral("pellora")));
        QFile file(config_.filePath(QStringLiteral("pellora/pellora.conf")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QTemporaryDir runtime_;
    QTemporaryDir data_;
    QTemporaryDir config_;
    QProcessEnvironment environment_ = QProcessEnvironment::systemEnvironment();
};

TEST_F(UsageProgram, WithoutHistorySaysSoInOneLine)
{
    const Outcome outcome = run({QStringLiteral("--usage")});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_TRUE(outcome.out.empty()) << outcome.out;
    EXPECT_TRUE(isOneLine(outcome.err)) << outcome.err;
    EXPECT_NE(outcome.err.find("Keep usage history"), std::string::npos) << outcome.err;
    // Looks at the data folder itself, so even an empty pellora folder made by the child would
    // fail.
    EXPECT_TRUE(QDir(data_.path()).isEmpty()) << "nothing is created";
}

TEST_F(UsageProgram, PrintsTheHistoryAsJsonInTheSystemsZone)
{
    keepAMinute(123'456, 7890);
    const Outcome outcome = run({QStringLiteral("--usage"), QStringLiteral("--json")});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(outcome.err.empty()) << outcome.err;
    const auto report = nlohmann::json::parse(outcome.out);
    EXPECT_EQ(report["timezone"], "Asia/Kathmandu");
    // Stops the test before days[0] is read, as indexing past the end of a const array is
    // undefined. One minute lies in one day, since the zone's offset is in whole minutes.
    ASSERT_EQ(report["days"].size(), 1u);
    EXPECT_EQ(report["days"][0]["rx"], 123'456);
    EXPECT_EQ(report["days"][0]["tx"], 7890);
    EXPECT_EQ(report["days"][0]["seconds"], 60);
    // SQLite keeps -wal and -shm files beside a database in its write-ahead mode; comparing the
    // whole list catches these and other stray files.
    EXPECT_EQ(QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Files),
              QStringList{QStringLiteral("usage.sqlite3")})
        << "no -wal or -shm left behind";
}

TEST_F(UsageProgram, PrintsTheTextReportAndTheCsv)
{
    // 1,572,864 is 1.5 * 1024 * 1024, hence the "1.5 MB" looked for below.
    keepAMinute(1'572'864, 0);
    const Outcome text =
        run({QStringLiteral("--usage"), QStringLiteral("--interface"), QStringLiteral("eth0")});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("Usage history of eth0, days in Asia/Kathmandu\n"), std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("1.5 MB"), std::string::npos) << text.out;

    const Outcome csv = run({QStringLiteral("--usage"), QStringLiteral("--csv")});
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(csv.out.substr(0, csv.out.find('\n')), "start_utc,interface,rx,tx,seconds");
    // Matched from the comma after the start time, which differs with each run; the newline pins
    // the last field to 60.
    EXPECT_NE(csv.out.find(",eth0,1572864,0,60\n"), std::string::npos) << csv.out;
}

TEST_F(UsageProgram, AlertReadsTheLimitFromTheSettings)
{
    // 3 << 20 is 3,145,728 bytes, shown as 3.0 MB: above the 2 MB limit set later, and harmless
    // while there is none.
    keepAMinute(3 << 20, 0);
    Outcome outcome = run({QStringLiteral("--usage"), QStringLiteral("--alert")});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(isOneLine(outcome.out)) << outcome.out;
    EXPECT_NE(outcome.out.find("no limit set"), std::string::npos) << outcome.out;

    writeSettings("[history]\nlimit=2 MB\n");
    outcome = run({QStringLiteral("--usage"), QStringLiteral("--alert")});
    // A missing or damaged history gives status 1 as well, so the line on standard output is what
    // shows that the limit was passed.
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    EXPECT_TRUE(isOneLine(outcome.out)) << outcome.out;
    EXPECT_NE(outcome.out.find("3.0 MB of 2.0 MB"), std::string::npos) << outcome.out;

    // A limit the settings cannot read is none.
    writeSettings("[history]\nlimit=2 parsecs\n");
    EXPECT_EQ(run({QStringLiteral("--usage"), QStringLiteral("--alert")}).status, 0);
}

TEST_F(UsageProgram, ADamagedDatabaseIsOneLineAndStaysWhereItIs)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path()).absolutePath()));
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // No SQLite database starts with these bytes, as its header is a fixed text, so the file
    // exists but cannot be read as one.
    file.write(QByteArray(8192, '\x13'));
    file.close();
    const Outcome outcome = run({QStringLiteral("--usage"), QStringLiteral("--json")});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_TRUE(isOneLine(outcome.err)) << outcome.err;
    EXPECT_TRUE(QFileInfo::exists(path()));
    // Reading a report must not move the damaged file aside under another name.
    EXPECT_FALSE(QFileInfo::exists(path() + QStringLiteral(".bad")));
}

TEST_F(UsageProgram, WithoutTheHistoryModuleBesideItIsOneLine)
{
    // With a history in place, its absence cannot be the reason for the status 1 below.
    keepAMinute(1000, 10);
    const QTemporaryDir alone;
    const QString program = alone.filePath(QStringLiteral("pellora"));
    // Only the program is copied, into an empty folder; QFile::copy keeps the permissions, so the
    // copy can be run. run() starts the original path, so this test sets up its own process.
    ASSERT_TRUE(QFile::copy(QStringLiteral(PELLORA_PROGRAM), program));
    QProcess process;
    process.setProcessEnvironment(environment_);
    process.start(program, {QStringLiteral("--usage"), QStringLiteral("--json")});
    ASSERT_TRUE(process.waitForFinished(kWaitMs)) << process.errorString().toStdString();
    const std::string err = process.readAllStandardError().toStdString();
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(isOneLine(err)) << err;
    EXPECT_NE(err.find("cannot find libpellora_history.so in " + alone.path().toStdString()),
              std::string::npos)
        << err;
}

struct MisuseCase
{
    QStringList arguments;
    const char* errContains;
};

// Takes the environment and run() from UsageProgram. No case makes a history, so status 2 must
// come from the arguments; a valid --usage would end with 1 here.
class UsageMisuse : public UsageProgram, public ::testing::WithParamInterface<MisuseCase>
{
};

TEST_P(UsageMisuse, IsStatus2WithTheUsageLine)
{
    const Outcome outcome = run(GetParam().arguments);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_TRUE(outcome.out.empty());
    EXPECT_NE(outcome.err.find(GetParam().errContains), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("Usage: "), std::string::npos) << outcome.err;
}

// Covers options given without --usage, pairs that exclude each other, and --interface without its
// value, where the error need only mention the option's name.
INSTANTIATE_TEST_SUITE_P(
    Options, UsageMisuse,
    ::testing::Values(
        MisuseCase{{QStringLiteral("--json")}, "--json needs --usage"},
        MisuseCase{{QStringLiteral("--csv")}, "--csv needs --usage"},
        MisuseCase{{QStringLiteral("--interface"), QStringLiteral("eth0")}, "--interface needs --usage"},
        MisuseCase{{QStringLiteral("--usage"), QStringLiteral("--json"), QStringLiteral("--csv")},
                   "cannot be given together"},
        MisuseCase{{QStringLiteral("--usage"), QStringLiteral("--interface")}, "interface"},
        MisuseCase{{QStringLiteral("--alert")}, "--alert needs --usage"},
        MisuseCase{{QStringLiteral("--usage"), QStringLiteral("--alert"), QStringLiteral("--json")},
                   "--alert cannot be given with --json"}));

} // namespace
