#include "app/impl/sampling/sources/system/linux/system_counter_reader.h"

#include "app/impl/sampling/sources/system/system_counter_source.h"
#include "tests/app/parsers/counter_sample_printer.h"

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
        if (const QString failed =
                addPair({"pellora-a", "02:00:00:00:0a:01"}, {"pellora-b", "02:00:00:00:0b:01"}, "192.0.2");
            !failed.isEmpty())
            return failed;
        senderResident_ = std::make_unique<NamespaceResident>(sender_);
        receiverResident_ = std::make_unique<NamespaceResident>(receiver_);
        if (!senderResident_->waitForCarrier("pellora-a") || !receiverResident_->waitForCarrier("pellora-b"))
            return QStringLiteral("the veth pair never came up inside the namespaces");
        return {};
    }

    // A second veth pair beside the first, pellora-c to pellora-d, on TEST-NET-2. Empty on
    // success, otherwise what failed.
    QString addSecondPair()
    {
        if (const QString failed =
                addPair({"pellora-c", "02:00:00:00:0c:01"}, {"pellora-d", "02:00:00:00:0d:01"}, "198.51.100");
            !failed.isEmpty())
            return failed;
        if (!receiverResident_->waitForCarrier("pellora-d"))
            return QStringLiteral("the second veth pair never came up inside the namespaces");
        return {};
    }

    // Swaps the names of the receiver's two ends (a rename needs the interface down). Empty on
    // success, otherwise what failed.
    QString swapReceiverNames()
    {
        return runEach({
            {"ip", "-n", receiver_, "link", "set", "pellora-b", "down"},
            {"ip", "-n", receiver_, "link", "set", "pellora-d", "down"},
            {"ip", "-n", receiver_, "link", "set", "pellora-b", "name", "pellora-t"},
            {"ip", "-n", receiver_, "link", "set", "pellora-d", "name", "pellora-b"},
            {"ip", "-n", receiver_, "link", "set", "pellora-t", "name", "pellora-d"},
            {"ip", "-n", receiver_, "link", "set", "pellora-b", "up"},
            {"ip", "-n", receiver_, "link", "set", "pellora-d", "up"},
        });
    }

    const NamespaceResident& sender() const { return *senderResident_; }
    const NamespaceResident& receiver() const { return *receiverResident_; }

    // Sends UDP datagrams from inside the sender namespace to target; how many were handed to the
    // kernel.
    int sendDatagrams(int count, int payloadBytes, const char* target = "192.0.2.2") const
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
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(9); // discard; nothing listens, the bytes are counted on arrival
            ::inet_pton(AF_INET, target, &address.sin_addr);
            const std::string payload(static_cast<std::size_t>(payloadBytes), 'p');
            for (int i = 0; i < count; ++i) {
                if (::sendto(socketFd, payload.data(), payload.size(), 0,
                             reinterpret_cast<sockaddr*>(&address), sizeof address) == payloadBytes)
                    ++sent;
            }
            ::close(socketFd);
        }).join();
        return sent;
    }

private:
    struct End
    {
        QString name;
        QString address; // its hardware address
    };

    // A veth pair from the sender's end to the receiver's, up, with the addresses network.1 and
    // network.2 (/24) and a fixed neighbour, so that no datagram waits on (or is dropped by)
    // address resolution. Empty on success, otherwise what failed.
    QString addPair(const End& senderEnd, const End& receiverEnd, const QString& network)
    {
        const QString senderAddress = network + QStringLiteral(".1");
        const QString receiverAddress = network + QStringLiteral(".2");
        return runEach({
            {"ip", "link", "add", "name", senderEnd.name, "address", senderEnd.address, "netns", sender_,
             "type", "veth", "peer", "name", receiverEnd.name, "address", receiverEnd.address, "netns",
             receiver_},
            {"ip", "-n", sender_, "addr", "add", senderAddress + "/24", "dev", senderEnd.name},
            {"ip", "-n", receiver_, "addr", "add", receiverAddress + "/24", "dev", receiverEnd.name},
            {"ip", "-n", sender_, "link", "set", senderEnd.name, "up"},
            {"ip", "-n", receiver_, "link", "set", receiverEnd.name, "up"},
            {"ip", "-n", sender_, "neigh", "replace", receiverAddress, "lladdr", receiverEnd.address, "dev",
             senderEnd.name, "nud", "permanent"},
        });
    }

    // Runs each command in turn; empty when all succeed, otherwise the first that failed and why.
    static QString runEach(const QList<QStringList>& commands)
    {
        QString output;
        for (const QStringList& command : commands) {
            if (run(command, &output) != 0)
                return command.join(' ') + QStringLiteral(" failed: ") + output;
        }
        return {};
    }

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

// Reads until the received total has grown by at least bytes since from; the last total read.
std::optional<CounterSample> readUntilReceived(SystemCounterSource& source, std::int64_t from,
                                               std::int64_t bytes)
{
    std::optional<CounterSample> total;
    const QDeadlineTimer deadline(kSettleMs);
    do {
        total = QCoro::waitFor(source.read());
        if (total && total->received - from >= bytes)
            break;
        QThread::msleep(20);
    } while (!deadline.hasExpired());
    return total;
}

TEST(NamespaceTraffic, InterfacesThatSwapNamesMakeNoSpike)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "creating network namespaces needs root";
    if (QStandardPaths::findExecutable(QStringLiteral("ip")).isEmpty())
        GTEST_SKIP() << "the ip tool (iproute2) is not installed";
    VethNamespacePair pair;
    QString failure = pair.setUp();
    if (failure.isEmpty())
        failure = pair.addSecondPair();
    if (!failure.isEmpty())
        GTEST_SKIP() << "network namespaces unavailable here: " << failure.toStdString();

    // Only virtual interfaces: the receiver counts both of its ends once each has received.
    SystemCounterSource receiving(std::make_unique<LinuxSystemCounterReader>(pair.receiver().procNetDev(),
                                                                             pair.receiver().sysClassNet()),
                                  std::make_shared<SteadyClock>());
    ASSERT_EQ(pair.sendDatagrams(1, kPayloadBytes, "192.0.2.2"), 1);
    ASSERT_EQ(pair.sendDatagrams(1, kPayloadBytes, "198.51.100.2"), 1);
    const std::vector<std::string> bothEnds{"pellora-b", "pellora-d"};
    const QDeadlineTimer counted(kSettleMs);
    while (QCoro::waitFor(receiving.read()) && receiving.countedInterfaces() != bothEnds &&
           !counted.hasExpired())
        QThread::msleep(20);
    ASSERT_EQ(receiving.countedInterfaces(), bothEnds);

    // pellora-b's counter runs well ahead of pellora-d's.
    constexpr std::int64_t kAhead = std::int64_t{kDatagrams} * kPayloadBytes;
    const auto start = QCoro::waitFor(receiving.read());
    ASSERT_TRUE(start.has_value());
    ASSERT_EQ(pair.sendDatagrams(kDatagrams, kPayloadBytes, "192.0.2.2"), kDatagrams);
    const auto before = readUntilReceived(receiving, start->received, kAhead);
    ASSERT_TRUE(before.has_value());
    ASSERT_GE(before->received - start->received, kAhead);

    // Matched by name alone, pellora-d would now jump by the whole difference between the two.
    if (const QString failure = pair.swapReceiverNames(); !failure.isEmpty())
        GTEST_SKIP() << "cannot rename the interfaces here: " << failure.toStdString();
    const auto after = QCoro::waitFor(receiving.read());
    ASSERT_TRUE(after.has_value());
    // Only what the links say as they come back up (a few hundred bytes) may arrive meanwhile.
    EXPECT_LT(after->received - before->received, kAhead / 2);

    // Under its new name the busy end counts on.
    ASSERT_EQ(pair.sendDatagrams(kDatagrams, kPayloadBytes, "192.0.2.2"), kDatagrams);
    const auto later = readUntilReceived(receiving, after->received, kAhead);
    ASSERT_TRUE(later.has_value());
    EXPECT_GE(later->received - after->received, kAhead);
}

} // namespace
} // namespace pellora
