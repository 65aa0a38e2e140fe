#include "app/sampling/sources/linux/system_counter_reader.h"

#include "app/sampling/sources/system_counter_source.h"
#include "tests/app/sampling/sources/counter_sample_printer.h"

#include <QCoro/QCoroTask>

#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace pellora {
namespace {

constexpr int kDatagrams = 200;
constexpr int kPayloadBytes = 1000;
constexpr int kSettleMs = 30'000; // only ever reached when something is wrong

// Runs a command to completion; its exit code, or -1 when it could not run.
int run(const QStringList& command, QString* output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(command.first(), command.mid(1));
    if (!process.waitForFinished(kSettleMs) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return process.exitCode();
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A process parked in a namespace by `ip netns exec`, which gives it that namespace's /sys.
// Through /proc/PID this process can read the namespace's counters and sysfs.
class NamespaceResident
{
public:
    explicit NamespaceResident(const QString& name)
    {
        process_.start(QStringLiteral("ip"), {"netns", "exec", name, "sleep", "1000"});
        process_.waitForStarted(kSettleMs);
    }
    ~NamespaceResident()
    {
        process_.kill();
        process_.waitForFinished(kSettleMs);
    }
    NamespaceResident(const NamespaceResident&) = delete;
    NamespaceResident& operator=(const NamespaceResident&) = delete;

    std::string procRoot() const { return "/proc/" + std::to_string(process_.processId()); }
    std::string procNetDev() const { return procRoot() + "/net/dev"; }
    std::string sysClassNet() const { return procRoot() + "/root/sys/class/net"; }

    // Waits until the namespace's sysfs is in place and the interface has a carrier.
    bool waitForCarrier(const std::string& device) const
    {
        const QDeadlineTimer deadline(kSettleMs);
        while (!deadline.hasExpired()) {
            if (readFile(sysClassNet() + "/" + device + "/carrier") == "1\n")
                return true;
            QThread::msleep(20);
        }
        return false;
    }

private:
    QProcess process_;
};

// Two namespaces joined by a veth pair, on TEST-NET-1 addresses that exist only inside them.
// Everything is removed on destruction, including after a failed set-up.
class VethNamespacePair
{
public:
    VethNamespacePair()
        : sender_(QStringLiteral("pellora-traffic-%1-a").arg(::getpid())),
          receiver_(QStringLiteral("pellora-traffic-%1-b").arg(::getpid()))
    {
    }
    ~VethNamespacePair()
    {
        senderResident_.reset();
        receiverResident_.reset();
        for (const QString& name : {sender_, receiver_})
            run({"ip", "netns", "del", name}); // takes the veth pair with it
    }
    VethNamespacePair(const VethNamespacePair&) = delete;
    VethNamespacePair& operator=(const VethNamespacePair&) = delete;

    // Empty on success, otherwise what failed.
    QString setUp()
    {
        QString output;
        if (run({"ip", "netns", "add", sender_}, &output) != 0 ||
            run({"ip", "netns", "add", receiver_}, &output) != 0)
            return QStringLiteral("cannot create network namespaces: ") + output;
        const QList<QStringList> commands{
            {"ip", "link", "add", "name", "pellora-a", "address", "02:00:00:00:0a:01", "netns", sender_,
             "type", "veth", "peer", "name", "pellora-b", "address", "02:00:00:00:0b:01", "netns", receiver_},
            {"ip", "-n", sender_, "addr", "add", "192.0.2.1/24", "dev", "pellora-a"},
            {"ip", "-n", receiver_, "addr", "add", "192.0.2.2/24", "dev", "pellora-b"},
            {"ip", "-n", sender_, "link", "set", "pellora-a", "up"},
            {"ip", "-n", receiver_, "link", "set", "pellora-b", "up"},
            // A fixed neighbour: no datagram waits on (or is dropped by) address resolution.
            {"ip", "-n", sender_, "neigh", "replace", "192.0.2.2", "lladdr", "02:00:00:00:0b:01", "dev",
             "pellora-a", "nud", "permanent"},
        };
        for (const QStringList& command : commands) {
            if (run(command, &output) != 0)
                return command.join(' ') + QStringLiteral(" failed: ") + output;
        }
        senderResident_ = std::make_unique<NamespaceResident>(sender_);
        receiverResident_ = std::make_unique<NamespaceResident>(receiver_);
        if (!senderResident_->waitForCarrier("pellora-a") || !receiverResident_->waitForCarrier("pellora-b"))
            return QStringLiteral("the veth pair never came up inside the namespaces");
        return {};
    }

    const NamespaceResident& sender() const { return *senderResident_; }
    const NamespaceResident& receiver() const { return *receiverResident_; }

    // Sends UDP datagrams from inside the sender namespace; how many were handed to the kernel.
    int sendDatagrams(int count, int payloadBytes) const
    {
        int sent = 0;
        const std::string path = "/run/netns/" + sender_.toStdString();
        // setns changes only the calling thread's namespace, so a thread of its own does the sending.
        std::thread([&] {
            const int nsFd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (nsFd < 0)
                return;
            const bool entered = ::setns(nsFd, CLONE_NEWNET) == 0;
            ::close(nsFd);
            if (!entered)
                return;
            const int socketFd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            if (socketFd < 0)
                return;
            sockaddr_in target{};
            target.sin_family = AF_INET;
            target.sin_port = htons(9); // discard; nothing listens, the bytes are counted on arrival
            ::inet_pton(AF_INET, "192.0.2.2", &target.sin_addr);
            const std::string payload(static_cast<std::size_t>(payloadBytes), 'p');
            for (int i = 0; i < count; ++i) {
                if (::sendto(socketFd, payload.data(), payload.size(), 0,
                             reinterpret_cast<sockaddr*>(&target), sizeof target) == payloadBytes)
                    ++sent;
            }
            ::close(socketFd);
        }).join();
        return sent;
    }

private:
    QString sender_;
    QString receiver_;
    std::unique_ptr<NamespaceResident> senderResident_;
    std::unique_ptr<NamespaceResident> receiverResident_;
};

TEST(NamespaceTraffic, ReaderSeesBytesSentAcrossAVethPair)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "creating network namespaces needs root";
    if (QStandardPaths::findExecutable(QStringLiteral("ip")).isEmpty())
        GTEST_SKIP() << "the ip tool (iproute2) is not installed";
    VethNamespacePair pair;
    if (const QString failure = pair.setUp(); !failure.isEmpty())
        GTEST_SKIP() << "network namespaces unavailable here: " << failure.toStdString();

    // Only virtual interfaces live there, so the receiving side counts its veth end (and not lo)
    // once it has received something; the sending end may never receive, so it is chosen by name.
    const auto clock = std::make_shared<SteadyClock>();
    SystemCounterSource receiving(std::make_unique<LinuxSystemCounterReader>(pair.receiver().procNetDev(),
                                                                             pair.receiver().sysClassNet()),
                                  clock);
    SystemCounterSource sending(
        std::make_unique<LinuxSystemCounterReader>(pair.sender().procNetDev(), pair.sender().sysClassNet()),
        clock);
    sending.choose({{"pellora-a"}});
    ASSERT_EQ(pair.sendDatagrams(1, kPayloadBytes), 1);
    const QDeadlineTimer counted(kSettleMs);
    while (QCoro::waitFor(receiving.read()) &&
           receiving.countedInterfaces() != std::vector<std::string>{"pellora-b"} && !counted.hasExpired())
        QThread::msleep(20);
    ASSERT_EQ(receiving.countedInterfaces(), std::vector<std::string>{"pellora-b"});
    ASSERT_TRUE(QCoro::waitFor(sending.read()).has_value());
    ASSERT_EQ(sending.countedInterfaces(), std::vector<std::string>{"pellora-a"});

    const auto receivedBefore = QCoro::waitFor(receiving.read());
    const auto sentBefore = QCoro::waitFor(sending.read());
    ASSERT_TRUE(receivedBefore.has_value());
    ASSERT_TRUE(sentBefore.has_value());

    ASSERT_EQ(pair.sendDatagrams(kDatagrams, kPayloadBytes), kDatagrams);
    constexpr std::int64_t kAtLeast = std::int64_t{kDatagrams} * kPayloadBytes;

    // The counters move as the frames cross; poll rather than assume when they are read.
    std::optional<CounterSample> receivedAfter;
    std::optional<CounterSample> sentAfter;
    const QDeadlineTimer deadline(kSettleMs);
    do {
        receivedAfter = QCoro::waitFor(receiving.read());
        sentAfter = QCoro::waitFor(sending.read());
        if (receivedAfter && sentAfter && receivedAfter->received - receivedBefore->received >= kAtLeast &&
            sentAfter->sent - sentBefore->sent >= kAtLeast)
            break;
        QThread::msleep(20);
    } while (!deadline.hasExpired());

    ASSERT_TRUE(receivedAfter.has_value());
    ASSERT_TRUE(sentAfter.has_value());
    EXPECT_GE(receivedAfter->received - receivedBefore->received, kAtLeast);
    EXPECT_GE(sentAfter->sent - sentBefore->sent, kAtLeast);
}

} // namespace
} // namespace pellora
