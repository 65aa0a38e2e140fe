#include "app/impl/sampling/sources/powershell/process_capture.h"

#include "app/impl/sampling/sources/powershell/process_keeper.h"
#include "tests/app/impl/sampling/sources/powershell/child_process_probe.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace pellora {
namespace {

using namespace std::chrono_literals;

constexpr int kWaitMs = 30'000; // only ever reached when something is wrong

// Short waits, so that each read hands its child off quickly; nothing here depends on them.
constexpr CaptureLimits kQuickLimits{100ms, 1024, 100ms};

// Stands in for a child that ignores the kill: the stop request is never delivered.
const ProcessStopper kIgnoredStop = [](QProcess&) {};

// A program that records its PID and then sleeps until the test kills it.
class StubbornChild
{
public:
    StubbornChild()
    {
        std::ofstream(program().toStdString())
            << "#!/bin/sh\necho $$ >> '" << pidsPath() << "'\nexec sleep 1000\n";
        std::filesystem::permissions(program().toStdString(), std::filesystem::perms::owner_all);
    }
    ~StubbornChild()
    {
        for (const pid_t pid : pids())
            ::kill(pid, SIGKILL);
    }
    StubbornChild(const StubbornChild&) = delete;
    StubbornChild& operator=(const StubbornChild&) = delete;

    QString program() const { return dir_.filePath(QStringLiteral("stubborn")); }

    // The PIDs of the children started so far, in order.
    std::vector<pid_t> pids() const
    {
        std::vector<pid_t> result;
        std::ifstream in(pidsPath());
        for (pid_t pid = 0; in >> pid;)
            result.push_back(pid);
        return result;
    }

    // Waits until count children have recorded themselves.
    bool waitForStarts(std::size_t count) const
    {
        return QTest::qWaitFor([&] { return pids().size() >= count; }, kWaitMs);
    }

private:
    std::string pidsPath() const { return dir_.filePath(QStringLiteral("pids")).toStdString(); }

    QTemporaryDir dir_;
};

bool isRunning(pid_t pid)
{
    const char state = processState(pid);
    return state != 0 && state != 'Z';
}

std::optional<CapturedOutput> captureStubborn(const StubbornChild& child, ProcessKeeper& keeper)
{
    return QCoro::waitFor(captureProcessOutput(child.program(), {}, kQuickLimits, keeper, kIgnoredStop));
}

std::optional<CapturedOutput> captureEcho(ProcessKeeper& keeper)
{
    return QCoro::waitFor(
        captureProcessOutput(QStringLiteral("/bin/echo"), {QStringLiteral("hello")}, kQuickLimits, keeper));
}

TEST(ProcessCapture, AChildThatOutlivesItsReadKeepsItsProcessObjectUntilItIsReaped)
{
    StubbornChild child;
    ProcessKeeper keeper(2);
    EXPECT_EQ(captureStubborn(child, keeper), std::nullopt);
    ASSERT_TRUE(child.waitForStarts(1));
    const pid_t pid = child.pids().front();

    // Destroying the process object would have killed and waited for the child.
    EXPECT_TRUE(isRunning(pid)) << "the process object was destroyed while its child ran";
    EXPECT_EQ(keeper.size(), 1u);

    ::kill(pid, SIGKILL);
    ASSERT_TRUE(QTest::qWaitFor([&] { return keeper.size() == 0; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return isGoneAndReaped(pid); }, kWaitMs));
}

TEST(ProcessCapture, WhileTheKeeperIsFullNoChildStartsUntilOneIsReaped)
{
    StubbornChild child;
    ProcessKeeper keeper(2);
    ASSERT_TRUE(captureEcho(keeper).has_value());
    EXPECT_EQ(captureStubborn(child, keeper), std::nullopt);
    EXPECT_EQ(captureStubborn(child, keeper), std::nullopt);
    ASSERT_TRUE(child.waitForStarts(2));
    EXPECT_TRUE(keeper.full());

    // A child that would print at once is not started at all.
    EXPECT_EQ(captureEcho(keeper), std::nullopt);
    EXPECT_EQ(captureStubborn(child, keeper), std::nullopt);

    ::kill(child.pids().front(), SIGKILL);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !keeper.full(); }, kWaitMs));
    const auto output = captureEcho(keeper);
    ASSERT_TRUE(output.has_value());
    EXPECT_EQ(output->standardOutput, "hello\n");
    EXPECT_EQ(child.pids().size(), 2u) << "a child was started while the keeper was full";

    ::kill(child.pids().back(), SIGKILL);
    ASSERT_TRUE(QTest::qWaitFor([&] { return keeper.size() == 0; }, kWaitMs));
}

TEST(ProcessCapture, AKeeperGoneWithChildrenStillRunningLeavesThemRunning)
{
    StubbornChild child;
    {
        ProcessKeeper keeper(1);
        EXPECT_EQ(captureStubborn(child, keeper), std::nullopt);
        ASSERT_TRUE(child.waitForStarts(1));
    }
    // The kept object outlives the keeper: a destructor would have killed the child. It is reaped,
    // and its object deleted, once the child ends after all.
    const pid_t pid = child.pids().front();
    EXPECT_TRUE(isRunning(pid));
    ::kill(pid, SIGKILL);
    ASSERT_TRUE(QTest::qWaitFor([&] { return isGoneAndReaped(pid); }, kWaitMs));
}

} // namespace
} // namespace pellora
