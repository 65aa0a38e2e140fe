#include "host/single_instance.h"

#include <QCoreApplication>
#include <QFile>
#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <future>

namespace pellora::host {
namespace {

class SingleInstanceTest : public ::testing::Test
{
protected:
    QString lockPath() const { return runtime_.filePath(QStringLiteral("pellora.lock")); }

    QTemporaryDir runtime_;
};

TEST_F(SingleInstanceTest, ALaterStartFindsTheFirstAndAsksItToShowItself)
{
    SingleInstance first(runtime_.path());
    ASSERT_TRUE(first.acquire());
    QSignalSpy asked(&first, &SingleInstance::showRequested);

    SingleInstance later(runtime_.path());
    EXPECT_FALSE(later.acquire());
    // The later start waits for its answer, which the first gives from its event loop.
    std::future<bool> answered = std::async(std::launch::async, [&] { return later.askRunningToShow(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.count() == 1; }));
    EXPECT_TRUE(answered.get());
}

TEST_F(SingleInstanceTest, ARequestNobodyTakesIsWithdrawn)
{
    SingleInstance first(runtime_.path());
    ASSERT_TRUE(first.acquire());
    QSignalSpy asked(&first, &SingleInstance::showRequested);

    // The first never returns to its event loop while the later start waits.
    SingleInstance later(runtime_.path());
    EXPECT_FALSE(later.askRunningToShow());
    EXPECT_FALSE(QFile::exists(runtime_.filePath(QStringLiteral("pellora.requests/show"))));
    QCoreApplication::processEvents();
    EXPECT_EQ(asked.count(), 0);
}

TEST_F(SingleInstanceTest, TheLockIsFreeAgainOnceTheFirstHasGone)
{
    {
        SingleInstance first(runtime_.path());
        ASSERT_TRUE(first.acquire());
    }
    SingleInstance next(runtime_.path());
    EXPECT_TRUE(next.acquire());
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
    EXPECT_TRUE(next.acquire());
}

TEST_F(SingleInstanceTest, WithNobodyListeningTheRequestReachesNoOne)
{
    SingleInstance alone(runtime_.path());
    EXPECT_FALSE(alone.askRunningToShow());
}

} // namespace
} // namespace pellora::host
