#include "host/single_instance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pellora::host {
namespace {

using namespace std::chrono_literals;

// Long enough for a running instance's event loop to take a request, on a busy machine.
constexpr std::chrono::milliseconds kAnswered = 30s;
// For a start whose request nobody will take.
constexpr std::chrono::milliseconds kUnanswered = 100ms;
constexpr uid_t kNobody = 65534;
// Long enough that a start waiting in short steps would go to sleep many times over.
constexpr std::chrono::milliseconds kLongUnanswered = 2s;
// A start that waits to be woken goes to sleep a few times; one that checks every 10 ms, at each step.
constexpr long kFewSleeps = 20;

mode_t modeOf(const QString& path)
{
    struct stat status = {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status.st_mode & 07777;
}

struct Wait
{
    bool answered;
    std::chrono::milliseconds took;
    // How often the waiting thread gave up the processor of its own accord.
    long sleeps;
};

// later asks to be shown from a thread of its own, which the wait has to itself.
std::future<Wait> askInAThreadOfItsOwn(SingleInstance& later)
{
    return std::async(std::launch::async, [&] {
        rusage before = {};
        ::getrusage(RUSAGE_THREAD, &before);
        QElapsedTimer clock;
        clock.start();
        const bool answered = later.askRunningToShow();
        const std::chrono::milliseconds took{clock.elapsed()};
        rusage after = {};
        ::getrusage(RUSAGE_THREAD, &after);
        return Wait{answered, took, after.ru_nvcsw - before.ru_nvcsw};
    });
}

class SingleInstanceTest : public ::testing::Test
{
protected:
    QString path(const char* name) const { return runtime_.filePath(QString::fromLatin1(name)); }
    QString lockPath() const { return path("pellora.lock"); }
    QString requestsPath() const { return path("pellora.requests"); }
    QString showPath() const { return path("pellora.requests/show"); }

    // A later start asks first to show itself, waiting in a thread of its own while this one runs
    // first's event loop; whether first took it and said so.
    bool laterStartIsAnswered(SingleInstance& first) const
    {
        QSignalSpy asked(&first, &SingleInstance::showRequested);
        SingleInstance later(runtime_.path(), kAnswered);
        EXPECT_EQ(later.acquire(), SingleInstance::Claim::HeldByAnother);
        std::future<Wait> wait = askInAThreadOfItsOwn(later);
        const bool signalled = QTest::qWaitFor([&] { return asked.count() == 1; }, kAnswered.count());
        return wait.get().answered && signalled;
    }

    QTemporaryDir runtime_;
};

TEST_F(SingleInstanceTest, ALaterStartFindsTheFirstAndAsksItToShowItself)
{
    SingleInstance first(runtime_.path());
    ASSERT_EQ(first.acquire(), SingleInstance::Claim::Acquired);
    EXPECT_TRUE(laterStartIsAnswered(first));
}

TEST_F(SingleInstanceTest, ALaterStartCanAskTheFirstForItsUsageHistoryWindow)
{
    SingleInstance first(runtime_.path());
    ASSERT_EQ(first.acquire(), SingleInstance::Claim::Acquired);
    QSignalSpy shown(&first, &SingleInstance::showRequested);
    QSignalSpy history(&first, &SingleInstance::usageHistoryRequested);
    SingleInstance later(runtime_.path(), kAnswered);
    ASSERT_EQ(later.acquire(), SingleInstance::Claim::HeldByAnother);
    std::future<bool> answered = std::async(
        std::launch::async, [&] { return later.askRunningToShow(SingleInstance::Request::UsageHistory); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return history.count() == 1; }, kAnswered.count()));
    EXPECT_TRUE(answered.get());
    EXPECT_EQ(shown.count(), 0);
    EXPECT_FALSE(QFile::exists(path("pellora.requests/history")));
    // A plain later start still only asks it to show itself.
    EXPECT_TRUE(laterStartIsAnswered(first));
    EXPECT_EQ(history.count(), 1);
}

TEST_F(SingleInstanceTest, AUsageHistoryRequestLeftByAHolderThatDiedIsCleared)
{
    ASSERT_TRUE(QDir().mkpath(requestsPath()));
    ASSERT_TRUE(QFile(path("pellora.requests/history")).open(QIODevice::WriteOnly));
    SingleInstance first(runtime_.path());
    QSignalSpy history(&first, &SingleInstance::usageHistoryRequested);
    ASSERT_EQ(first.acquire(), SingleInstance::Claim::Acquired);
    EXPECT_FALSE(QFile::exists(path("pellora.requests/history")));
    EXPECT_TRUE(laterStartIsAnswered(first));
    EXPECT_EQ(history.count(), 0);
}

TEST_F(SingleInstanceTest, ARequestNobodyTakesIsWithdrawn)
{
    SingleInstance first(runtime_.path());
    ASSERT_EQ(first.acquire(), SingleInstance::Claim::Acquired);
    QSignalSpy asked(&first, &SingleInstance::showRequested);

    // The first never returns to its event loop while the later start waits in a thread of its own,
    // as in a process of its own: on this one, its wait would turn the first's loop.
    SingleInstance later(runtime_.path(), kUnanswered);
    EXPECT_FALSE(askInAThreadOfItsOwn(later).get().answered);
    EXPECT_FALSE(QFile::exists(showPath()));
    EXPECT_TRUE(later.problem().contains(lockPath())) << later.problem().toStdString();
    EXPECT_TRUE(later.problem().contains(QStringLiteral("did not answer"))) << later.problem().toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(asked.count(), 0);
}

TEST_F(SingleInstanceTest, AWaitingStartIsWokenWhenItsRequestIsTaken)
{
    SingleInstance first(runtime_.path());
    ASSERT_EQ(first.acquire(), SingleInstance::Claim::Acquired);
    QSignalSpy asked(&first, &SingleInstance::showRequested);
    SingleInstance later(runtime_.path(), kAnswered);
    std::future<Wait> wait = askInAThreadOfItsOwn(later);
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.count() == 1; }, kAnswered.count()));
    const Wait waited = wait.get();
    EXPECT_TRUE(waited.answered);
    EXPECT_LT(waited.took, kAnswered / 2);
    EXPECT_LT(waited.sleeps, kFewSleeps);
}

// Two later starts while the first never returns to its event loop: the request the second finds
// is the first's, withdrawn when its wait ends, which answers neither of them.
TEST_F(SingleInstanceTest, AnotherStartsWithdrawnRequestIsNoAnswer)
{
    SingleInstance first(runtime_.path());
    ASSERT_EQ(first.acquire(), SingleInstance::Claim::Acquired);
    SingleInstance earlier(runtime_.path(), kUnanswered);
    SingleInstance later(runtime_.path(), kLongUnanswered);
    std::future<Wait> earlierWait = askInAThreadOfItsOwn(earlier);
    // Looked for without turning the first's event loop, which would take the request.
    QElapsedTimer looking;
    looking.start();
    while (!QFile::exists(showPath()) && looking.elapsed() < kUnanswered.count())
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(QFile::exists(showPath()));
    std::future<Wait> laterWait = askInAThreadOfItsOwn(later);
    EXPECT_FALSE(earlierWait.get().answered);
    EXPECT_FALSE(laterWait.get().answered);
    EXPECT_TRUE(later.problem().contains(QStringLiteral("did not answer"))) << later.problem().toStdString();
    EXPECT_FALSE(QFile::exists(showPath()));
}

// A start that finds the lock taken by one that has not made its request folder yet, as when two
// start at once, still asks and waits for its answer.
TEST_F(SingleInstanceTest, AStartRightAfterAnotherTookTheLockFindsTheRequestFolder)
{
    QLockFile taken(lockPath());
    ASSERT_TRUE(taken.tryLock());
    SingleInstance later(runtime_.path(), kUnanswered);
    ASSERT_EQ(later.acquire(), SingleInstance::Claim::HeldByAnother);
    EXPECT_FALSE(later.askRunningToShow());
    EXPECT_TRUE(later.problem().contains(QStringLiteral("did not answer"))) << later.problem().toStdString();
}

// The first never returns to its event loop: the later start sleeps through the whole wait, not in steps.
TEST_F(SingleInstanceTest, AnUnansweredStartSleepsUntilTheAnswerWaitIsOver)
{
    SingleInstance first(runtime_.path());
    ASSERT_EQ(first.acquire(), SingleInstance::Claim::Acquired);
    SingleInstance later(runtime_.path(), kLongUnanswered);
    const Wait waited = askInAThreadOfItsOwn(later).get();
    EXPECT_FALSE(waited.answered);
    EXPECT_GE(waited.took, kLongUnanswered * 9 / 10);
    EXPECT_LT(waited.sleeps, kFewSleeps) << "it woke to look " << waited.sleeps << " times";
}

TEST_F(SingleInstanceTest, TheLockIsFreeAgainOnceTheFirstHasGone)
{
    {
        SingleInstance first(runtime_.path());
        ASSERT_EQ(first.acquire(), SingleInstance::Claim::Acquired);
    }
    SingleInstance next(runtime_.path());
    EXPECT_EQ(next.acquire(), SingleInstance::Claim::Acquired);
}

TEST_F(SingleInstanceTest, ALockWhoseHolderDiedIsTakenOver)
{
    // A lock file as a live holder writes it, then given a process id that no process can have.
    QByteArray contents;
    {
        QLockFile live(lockPath());
        ASSERT_TRUE(live.tryLock());
        QFile file(lockPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        contents = file.readAll();
    }
    QFile stale(lockPath());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("2147483647" + contents.mid(contents.indexOf('\n')));
    stale.close();

    SingleInstance next(runtime_.path());
    EXPECT_EQ(next.acquire(), SingleInstance::Claim::Acquired);
}

TEST_F(SingleInstanceTest, WithNobodyListeningTheRequestReachesNoOne)
{
    SingleInstance alone(runtime_.path(), kUnanswered);
    EXPECT_FALSE(alone.askRunningToShow());
}

TEST_F(SingleInstanceTest, WhatPelloraMakesIsItsUsersAlone)
{
    SingleInstance first(runtime_.path());
    ASSERT_EQ(first.acquire(), SingleInstance::Claim::Acquired);
    EXPECT_EQ(modeOf(requestsPath()), 0700);
    EXPECT_EQ(modeOf(lockPath()), 0600);
}

// What a start that ended, or anyone, left where a later start puts its request.
enum class Leftover { File, Pipe, Folder };

std::string leftoverName(Leftover leftover)
{
    switch (leftover) {
    case Leftover::File:
        return "File";
    case Leftover::Pipe:
        return "Pipe";
    case Leftover::Folder:
        return "Folder";
    }
    return {};
}

void PrintTo(Leftover leftover, std::ostream* out)
{
    *out << leftoverName(leftover);
}

class StaleRequest : public SingleInstanceTest, public ::testing::WithParamInterface<Leftover>
{
};

// Whatever is left there, the next instance clears it: else a later start's request would meet it
// and never be seen.
TEST_P(StaleRequest, IsClearedSoThatTheNextRequestIsTaken)
{
    ASSERT_TRUE(QDir().mkpath(requestsPath()));
    const QByteArray show = QFile::encodeName(showPath());
    switch (GetParam()) {
    case Leftover::File:
        ASSERT_TRUE(QFile(showPath()).open(QIODevice::WriteOnly));
        break;
    case Leftover::Pipe:
        ASSERT_EQ(::mkfifo(show.constData(), 0600), 0);
        break;
    case Leftover::Folder:
        ASSERT_EQ(::mkdir(show.constData(), 0700), 0);
        break;
    }
    SingleInstance first(runtime_.path());
    ASSERT_EQ(first.acquire(), SingleInstance::Claim::Acquired);
    EXPECT_TRUE(laterStartIsAnswered(first));
}

INSTANTIATE_TEST_SUITE_P(Leftovers, StaleRequest,
                         ::testing::Values(Leftover::File, Leftover::Pipe, Leftover::Folder),
                         [](const auto& info) { return leftoverName(info.param); });

// A pipe where the request goes, with a running instance that does not take it (its loop is busy):
// the later start makes its request beside it, never opens it, and gives up after its wait.
TEST_F(SingleInstanceTest, APipeWhereTheRequestGoesDoesNotBlockALaterStart)
{
    SingleInstance first(runtime_.path());
    ASSERT_EQ(first.acquire(), SingleInstance::Claim::Acquired);
    ASSERT_EQ(::mkfifo(QFile::encodeName(showPath()).constData(), 0600), 0);
    SingleInstance later(runtime_.path(), kUnanswered);
    std::future<bool> answered = std::async(std::launch::async, [&] { return later.askRunningToShow(); });
    if (answered.wait_for(kAnswered) != std::future_status::ready) {
        // A reader releases the blocked open, so that the test ends.
        ::close(::open(QFile::encodeName(showPath()).constData(), O_RDONLY | O_NONBLOCK));
        answered.wait();
        FAIL() << "the later start blocked";
    }
    EXPECT_FALSE(answered.get());
}

TEST_F(SingleInstanceTest, ARequestFolderThatLinksElsewhereIsRefusedAndNothingThereRemoved)
{
    QTemporaryDir elsewhere;
    QFile victim(elsewhere.filePath(QStringLiteral("show")));
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    victim.close();
    ASSERT_TRUE(QFile::link(elsewhere.path(), requestsPath()));

    SingleInstance first(runtime_.path());
    EXPECT_EQ(first.acquire(), SingleInstance::Claim::Refused);
    EXPECT_TRUE(victim.exists());
    EXPECT_TRUE(first.problem().contains(requestsPath())) << first.problem().toStdString();
    EXPECT_TRUE(first.problem().contains(QStringLiteral("symbolic link"))) << first.problem().toStdString();
    // Refused, it holds nothing: the lock is free for the start that comes once this is mended.
    EXPECT_FALSE(QFile::exists(lockPath()));
}

struct FolderModeCase
{
    const char* name;
    mode_t mode;
};

void PrintTo(const FolderModeCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class SharedRuntimeFolder : public SingleInstanceTest, public ::testing::WithParamInterface<FolderModeCase>
{
};

TEST_P(SharedRuntimeFolder, IsRefusedWithOneLineAndLeftAlone)
{
    ASSERT_EQ(::chmod(QFile::encodeName(runtime_.path()).constData(), GetParam().mode), 0);
    SingleInstance first(runtime_.path());
    EXPECT_EQ(first.acquire(), SingleInstance::Claim::Refused);
    EXPECT_TRUE(first.problem().contains(runtime_.path())) << first.problem().toStdString();
    EXPECT_TRUE(first.problem().contains(QStringLiteral("other users"))) << first.problem().toStdString();
    EXPECT_FALSE(first.problem().contains(u'\n'));
    EXPECT_TRUE(
        QDir(runtime_.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden));
}

INSTANTIATE_TEST_SUITE_P(Modes, SharedRuntimeFolder,
                         ::testing::Values(FolderModeCase{"GroupWritable", 0770},
                                           FolderModeCase{"WorldWritable", 0777},
                                           FolderModeCase{"StickyLikeTmp", 01777}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SingleInstanceTest, AnotherUsersRuntimeFolderIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give the folder to another user";
    ASSERT_EQ(::chown(QFile::encodeName(runtime_.path()).constData(), kNobody, kNobody), 0);
    SingleInstance first(runtime_.path());
    EXPECT_EQ(first.acquire(), SingleInstance::Claim::Refused);
    EXPECT_TRUE(first.problem().contains(QStringLiteral("belongs to another user")))
        << first.problem().toStdString();
}

struct LockCase
{
    const char* name;
    // Puts something unusable at the lock's path; false when this user cannot.
    bool (*plant)(const QByteArray& lock);
    const char* problem;
};

void PrintTo(const LockCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class BrokenLock : public SingleInstanceTest, public ::testing::WithParamInterface<LockCase>
{
};

// Neither a running instance nor free: the start is refused with a line that says what is wrong.
TEST_P(BrokenLock, IsRefusedNamingTheLockAndWhatIsWrong)
{
    if (!GetParam().plant(QFile::encodeName(lockPath())))
        GTEST_SKIP() << "this user cannot make such a lock";
    SingleInstance first(runtime_.path());
    EXPECT_EQ(first.acquire(), SingleInstance::Claim::Refused);
    EXPECT_TRUE(first.problem().contains(lockPath())) << first.problem().toStdString();
    EXPECT_TRUE(first.problem().contains(QString::fromLatin1(GetParam().problem)))
        << first.problem().toStdString();
}

bool plantFile(const QByteArray& lock, mode_t mode)
{
    QFile file(QFile::decodeName(lock));
    return file.open(QIODevice::WriteOnly) && file.write("2147483647\npellora\nnowhere\n") > 0 &&
           ::chmod(lock.constData(), mode) == 0;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BrokenLock,
    ::testing::Values(
        LockCase{"Folder", [](const QByteArray& lock) { return ::mkdir(lock.constData(), 0700) == 0; },
                 "is a folder"},
        LockCase{"Pipe", [](const QByteArray& lock) { return ::mkfifo(lock.constData(), 0600) == 0; },
                 "is not a regular file"},
        LockCase{"LinkToAFolder",
                 [](const QByteArray& lock) { return ::symlink("/", lock.constData()) == 0; },
                 "is a symbolic link"},
        LockCase{"AnotherUsers",
                 [](const QByteArray& lock) {
                     return ::geteuid() == 0 && plantFile(lock, 0644) &&
                            ::chown(lock.constData(), kNobody, kNobody) == 0;
                 },
                 "belongs to another user"},
        // Root reads whatever the mode says.
        LockCase{"Unreadable", [](const QByteArray& lock) { return ::geteuid() != 0 && plantFile(lock, 0); },
                 "cannot be read"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace pellora::host
