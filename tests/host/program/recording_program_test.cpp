// pellora keeping its usage history in a network namespace of its own, where the test makes known
// traffic on the loopback interface, then --usage --json read back from outside.
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

constexpr int kWaitMs = 60'000;
// A write comes at the first read of each minute.
constexpr int kMinuteWriteMs = 75'000;

// Runs a command to completion; its exit code, or -1 when it could not run.
int run(const QStringList& command)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(command.first(), command.mid(1));
    if (!process.waitForFinished(kWaitMs) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

// The bytes lo received, from the /proc/net/dev of a process in the namespace.
std::uint64_t loopbackReceived(qint64 pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/net/dev");
    std::string line;
    while (std::getline(in, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos || line.substr(0, colon).find("lo") == std::string::npos)
            continue;
        std::istringstream fields(line.substr(colon + 1));
        std::uint64_t received = 0;
        fields >> received;
        return received;
    }
    return 0;
}

class RecordingProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "creating network namespaces needs root";
        if (QStandardPaths::findExecutable(QStringLiteral("ip")).isEmpty())
            GTEST_SKIP() << "the ip tool (iproute2) is not installed";
        if (run({"ip", "netns", "add", namespace_}) != 0)
            GTEST_SKIP() << "network namespaces unavailable here";
        made_ = true;
        ASSERT_EQ(run({"ip", "-n", namespace_, "link", "set", "lo", "up"}), 0);

        // The history kept, of lo alone: the rule counts no virtual interface.
        QDir().mkpath(config_.filePath(QStringLiteral("pellora")));
        QFile settings(config_.filePath(QStringLiteral("pellora/pellora.conf")));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[history]\nkeep=true\n\n[interfaces]\ncounted=lo\n");
        settings.close();

        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"})
            environment_.remove(QString::fromLatin1(name));
        environment_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment_.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        environment_.insert(QStringLiteral("XDG_CONFIG_HOME"), config_.path());
        environment_.insert(QStringLiteral("XDG_DATA_HOME"), data_.path());
        environment_.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    }

    void TearDown() override
    {
        if (meter_.state() != QProcess::NotRunning) {
            meter_.kill();
            meter_.waitForFinished(kWaitMs);
        }
        if (made_)
            run({"ip", "netns", "del", namespace_});
    }

    QString database() const { return data_.filePath(QStringLiteral("pellora/usage.sqlite3")); }

    // Starts pellora in the namespace (ip netns exec becomes it) and waits for its first read,
    // which makes the database.
    void startMeter()
    {
        meter_.setProcessEnvironment(environment_);
        meter_.start(QStringLiteral("ip"), {"netns", "exec", namespace_, PELLORA_PROGRAM});
        ASSERT_TRUE(meter_.waitForStarted(kWaitMs));
        const QDeadlineTimer deadline(kWaitMs);
        while (!QFileInfo::exists(database()) && !deadline.hasExpired() &&
               meter_.state() == QProcess::Running)
            QThread::msleep(50);
        ASSERT_TRUE(QFileInfo::exists(database())) << meter_.readAllStandardError().toStdString();
    }

    // Sends UDP datagrams to lo from inside the namespace.
    void sendDatagrams(int count, int payloadBytes) const
    {
        const std::string path = "/run/netns/" + namespace_.toStdString();
        // setns changes only the calling thread's namespace, so a thread of its own sends.
        std::thread([&] {
            const int nsFd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(nsFd, 0);
            ASSERT_EQ(::setns(nsFd, CLONE_NEWNET), 0);
            ::close(nsFd);
            const int socketFd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            ASSERT_GE(socketFd, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(9);
            ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
            const std::string payload(static_cast<std::size_t>(payloadBytes), 'p');
            for (int i = 0; i < count; ++i)
                ::sendto(socketFd, payload.data(), payload.size(), 0, reinterpret_cast<sockaddr*>(&address),
                         sizeof address);
            ::close(socketFd);
        }).join();
    }

    // Today's bytes received by lo, as pellora --usage --json reports them.
    std::uint64_t reportedToday()
    {
        QProcess report;
        report.setProcessEnvironment(environment_);
        report.start(QStringLiteral(PELLORA_PROGRAM), {QStringLiteral("--usage"), QStringLiteral("--json")});
        EXPECT_TRUE(report.waitForFinished(kWaitMs));
        EXPECT_EQ(report.exitCode(), 0) << report.readAllStandardError().toStdString();
        const auto json = nlohmann::json::parse(report.readAllStandardOutput().toStdString(), nullptr, false);
        if (json.is_discarded() || !json.contains("today"))
            return 0;
        EXPECT_EQ(json["interfaces"], nlohmann::json::parse(R"([{"name": "lo", "address": null}])"));
        return json["today"]["rx"].get<std::uint64_t>();
    }

    QString namespace_ = QStringLiteral("pellora-history-%1").arg(::getpid());
    bool made_ = false;
    QTemporaryDir runtime_;
    QTemporaryDir config_;
    QTemporaryDir data_;
    QProcessEnvironment environment_ = QProcessEnvironment::systemEnvironment();
    QProcess meter_;
};

TEST_F(RecordingProgram, QuitWritesTheBytesTheInterfaceMoved)
{
    startMeter();
    const std::uint64_t before = loopbackReceived(meter_.processId());
    sendDatagrams(2000, 1000);
    const std::uint64_t moved = loopbackReceived(meter_.processId()) - before;
    ASSERT_GE(moved, 2'000'000u);
    // The meter reads once a second: a few seconds give it reads after the traffic.
    QThread::sleep(3);
    meter_.terminate();
    ASSERT_TRUE(meter_.waitForFinished(kWaitMs));
    EXPECT_EQ(meter_.exitCode(), 0) << meter_.readAllStandardError().toStdString();

    const std::uint64_t reported = reportedToday();
    EXPECT_NEAR(static_cast<double>(reported), static_cast<double>(moved), 0.01 * static_cast<double>(moved));
}

TEST_F(RecordingProgram, AKillLosesAtMostTheLastMinute)
{
    startMeter();
    const std::uint64_t before = loopbackReceived(meter_.processId());
    sendDatagrams(2000, 1000);
    const std::uint64_t moved = loopbackReceived(meter_.processId()) - before;
    // The minute's write holds the traffic: wait for it, then kill.
    const QDeadlineTimer deadline(kMinuteWriteMs);
    std::uint64_t reported = 0;
    while (reported < moved * 99 / 100 && !deadline.hasExpired()) {
        QThread::sleep(1);
        reported = reportedToday();
    }
    ::kill(static_cast<pid_t>(meter_.processId()), SIGKILL);
    ASSERT_TRUE(meter_.waitForFinished(kWaitMs));
    reported = reportedToday();
    EXPECT_NEAR(static_cast<double>(reported), static_cast<double>(moved), 0.01 * static_cast<double>(moved));
}

} // namespace
