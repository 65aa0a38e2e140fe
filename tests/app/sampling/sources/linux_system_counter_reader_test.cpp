/*
 * Checks how LinuxSystemCounterReader turns an interface counter file and a sysfs tree into one
 * received/sent sum. FakeNetworkRoot builds both in a temporary directory: the add methods create
 * links at once but gather counter lines in memory, so a reader sees those lines after write().
 * The reader holds paths, which lets a test change the files between two reads and observe what
 * was remembered. The closing tests read the machine's own counters and pass a reader through
 * SystemCounterSource.
 */
#include "app/sampling/sources/linux/system_counter_reader.h"

#include "app/sampling/sources/system_counter_source.h"
#include "tests/app/sampling/sources/counter_sample_printer.h"
#include "tests/app/sampling/sources/proc_net_dev_fixtures.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace pellora {
namespace {

namespace fs = std::filesystem;
using fixtures::kProcNetDevHeader;
using fixtures::procNetDevLine;

// A sysfs tree and a /proc/net/dev file in a temporary directory.
class FakeNetworkRoot
{
  public:
    FakeNetworkRoot() : root_(dir_.path().toStdString())
    {
        fs::create_directories(root_ / "class" / "net");
        counters_ = std::string(kProcNetDevHeader);
    }

    // An interface in /proc/net/dev only.
    void addCounters(const std::string& name, long long received, long long sent)
    {
        counters_ += procNetDevLine(name, received, sent);
    }

    // An interface with a sysfs entry pointing where the kernel would put it.
    void addDevice(const std::string& name, long long received, long long sent)
    {
        link(name, "devices/pci0000:00/0000:00:03.0/net/" + name);
        addCounters(name, received, sent);
    }
    void addVirtual(const std::string& name, long long received, long long sent)
    {
        link(name, "devices/virtual/net/" + name);
        addCounters(name, received, sent);
    }

    void link(const std::string& name, const std::string& target)
    {
        // The target directory has to exist, or the link made below would dangle.
        fs::create_directories(root_ / target);
        const fs::path entry = root_ / "class" / "net" / name;
        // Removes the link itself, not the directory it points to, and does nothing when there is
        // none. Creating a symlink over an existing name would throw, so this is what lets a test
        // repoint an interface.
        fs::remove(entry);
        // The target is relative to class/net, so two steps up lead back to root_: class/net/lo
        // resolves to root_/devices/virtual/net/lo.
        fs::create_directory_symlink(fs::path("../..") / target, entry);
    }

    // Takes the same root-relative target as link(), whose directory must already exist; otherwise
    // the stream does not open and nothing is written.
    void setOperState(const std::string& target, const std::string& state)
    {
        std::ofstream(root_ / target / "operstate") << state << '\n';
    }

    // Clears only the lines in memory. The file keeps its old text until the next write(), and
    // sysfs links stay in place.
    void resetCounters() { counters_ = std::string(kProcNetDevHeader); }
    // The stream is a temporary, so the text is flushed and the file closed by the end of the
    // statement, before a following read.
    void writeRaw(const std::string& text) { std::ofstream(procNetDev(), std::ios::binary) << text; }
    void write() { writeRaw(counters_); }

    std::string procNetDev() const { return (root_ / "proc_net_dev").string(); }
    std::string sysClassNet() const { return (root_ / "class" / "net").string(); }
    LinuxSystemCounterReader reader() const { return LinuxSystemCounterReader(procNetDev(), sysClassNet()); }

  private:
    // Declared before root_, which is initialised from its path. The directory is deleted with
    // this object, so readers need the fixture alive while they read.
    QTemporaryDir dir_;
    fs::path root_;
    std::string counters_;
};

TEST(LinuxSystemCounterReader, CountsOnlyDeviceBackedInterfacesWhateverTheirState)
{
    FakeNetworkRoot net;
    net.addVirtual("lo", 1'000'000, 1'000'000);
    net.addDevice("eth0", 1000, 100);
    net.addDevice("wlp2s0", 2000, 200);
    // The path must match the one addDevice() built for this name. A device that is down still
    // counts.
    net.setOperState("devices/pci0000:00/0000:00:03.0/net/wlp2s0", "down");
    for (const char* name : {"br0", "veth12ab", "tun0", "tap0", "wg0", "dummy0", "ifb0", "docker0"})
        net.addVirtual(name, 50'000, 60'000);
    net.write();

    auto reader = net.reader();
    // The sum is 1000 + 2000 received and 100 + 200 sent. Any one of the virtual interfaces would
    // add at least 50,000.
    EXPECT_EQ(reader.read(), (CounterSample{3000, 300}));
}

TEST(LinuxSystemCounterReader, SkipsInterfacesThatReceivedNothing)
{
    FakeNetworkRoot net;
    net.addDevice("eth0", 1000, 100);
    net.addDevice("eth1", 0, 5000); // sent but never received: not counted at all
    net.addVirtual("veth0", 0, 7000);
    net.write();

    auto reader = net.reader();
    // Sent stays at 100, not 5100: an interface with zero received is dropped together with what
    // it sent.
    EXPECT_EQ(reader.read(), (CounterSample{1000, 100}));
}

TEST(LinuxSystemCounterReader, WithoutDeviceBackedInterfacesCountsAllButLoopback)
{
    {
        SCOPED_TRACE("a container: only virtual interfaces");
        FakeNetworkRoot net;
        net.addVirtual("lo", 1'000'000, 1'000'000);
        net.addVirtual("eth0", 1000, 100); // a veth named eth0
        net.addVirtual("wg0", 20, 2);
        net.addVirtual("tun0", 0, 9);
        net.write();
        auto reader = net.reader();
        // With no device-backed interface, the virtual ones are summed: 1000 + 20 received and 100
        // + 2 sent. The 9 bytes tun0 sent are left out because it received nothing.
        EXPECT_EQ(reader.read(), (CounterSample{1020, 102}));
    }
    {
        SCOPED_TRACE("no sysfs entries at all");
        FakeNetworkRoot net;
        net.addCounters("lo", 1'000'000, 1'000'000);
        net.addCounters("eth0", 1000, 100);
        net.write();
        auto reader = net.reader();
        // Loopback is left out here too, although it has no sysfs entry to tell it apart.
        EXPECT_EQ(reader.read(), (CounterSample{1000, 100}));
    }
    {
        SCOPED_TRACE("a device that received nothing still rules out the fallback");
        FakeNetworkRoot net;
        net.addDevice("eth0", 0, 0);
        net.addVirtual("veth0", 1000, 100);
        net.write();
        auto reader = net.reader();
        // The presence of eth0 selects the device-backed set before its zero count drops it. The
        // result is a valid sample of zeros, not a failure, and veth0 stays uncounted.
        EXPECT_EQ(reader.read(), (CounterSample{0, 0}));
    }
}

TEST(LinuxSystemCounterReader, ResolvesEachNameOnceAndForgetsNamesThatVanish)
{
    FakeNetworkRoot net;
    net.addDevice("eth0", 1000, 100);
    net.addDevice("eth1", 10, 1);
    net.write();
    auto reader = net.reader();
    ASSERT_EQ(reader.read(), (CounterSample{1010, 101}));

    // eth0 stays listed: its cached answer holds even if its entry were to change.
    net.link("eth0", "devices/virtual/net/eth0");
    // A fresh lookup would now find eth0 virtual and give {10, 1}, so the unchanged sum shows that
    // the first answer was kept.
    EXPECT_EQ(reader.read(), (CounterSample{1010, 101}));

    // Once gone for a read, a returning name is looked up afresh.
    net.resetCounters();
    // Only the counter line is needed: the sysfs link of eth1 from the set-up is still there.
    net.addCounters("eth1", 10, 1);
    net.write();
    EXPECT_EQ(reader.read(), (CounterSample{10, 1}));
    net.addCounters("eth0", 1000, 100);
    net.write();
    // This time eth0 is resolved through its new virtual link and is left out beside the device
    // eth1. A leftover cached answer would give {1010, 101} again.
    EXPECT_EQ(reader.read(), (CounterSample{10, 1}));
}

TEST(LinuxSystemCounterReader, ReadsFilesLargerThanOneBuffer)
{
    FakeNetworkRoot net;
    long long expectedReceived = 0;
    for (int i = 0; i < 600; ++i) {
        net.addCounters("veth" + std::to_string(i), 1000 + i, 1);
        expectedReceived += 1000 + i;
    }
    net.write();
    auto reader = net.reader();
    // Without sysfs entries every line counts: 600 × 1000 plus 0 to 599 makes 779,700 received. A
    // line lost or split at a buffer boundary would change the sum.
    EXPECT_EQ(reader.read(), (CounterSample{expectedReceived, 600}));
}

TEST(LinuxSystemCounterReader, FailsOnMissingMalformedOrOverflowingCounters)
{
    FakeNetworkRoot net;
    // One reader serves all the blocks, so the last one also shows that earlier failures do not
    // stick.
    auto reader = net.reader();
    {
        SCOPED_TRACE("missing file");
        EXPECT_EQ(reader.read(), std::nullopt);
    }
    {
        SCOPED_TRACE("truncated line");
        // The complete eth0 line comes first, so this also shows that one bad line fails the whole
        // read rather than giving a partial sum.
        net.writeRaw(std::string(kProcNetDevHeader) + procNetDevLine("eth0", 1, 1) + "  eth1: 5 5 0");
        EXPECT_EQ(reader.read(), std::nullopt);
    }
    {
        SCOPED_TRACE("header of another layout");
        net.writeRaw("Inter-|   Receive   |  Transmit\n face |packets bytes\n" +
                     procNetDevLine("eth0", 1, 1));
        EXPECT_EQ(reader.read(), std::nullopt);
    }
    {
        SCOPED_TRACE("sum past int64");
        net.resetCounters();
        // Each value fits in an int64, but the sum 9,223,372,036,854,776,000 is 193 above the
        // maximum.
        net.addDevice("eth0", 9'223'372'036'854'775'000, 1);
        net.addDevice("eth1", 1000, 1);
        net.write();
        EXPECT_EQ(reader.read(), std::nullopt);
    }
    {
        SCOPED_TRACE("recovers once the file is good again");
        net.resetCounters();
        net.addDevice("eth0", 5, 6);
        net.write();
        EXPECT_EQ(reader.read(), (CounterSample{5, 6}));
    }
}

TEST(LinuxSystemCounterReader, ReadsThisMachinesCounters)
{
    LinuxSystemCounterReader reader;
    const auto sample = reader.read();
    ASSERT_TRUE(sample.has_value()) << "the real /proc/net/dev did not parse";
    // The real values are unknown and keep moving, so only their sign can be checked.
    EXPECT_GE(sample->received, 0);
    EXPECT_GE(sample->sent, 0);
}

TEST(SystemCounterSource, YieldsWhatItsReaderReads)
{
    FakeNetworkRoot net;
    net.addDevice("eth0", 1000, 100);
    net.write();
    // The source owns its reader; the fixture keeps only the files, which it can still change
    // underneath.
    SystemCounterSource source(
        std::make_unique<LinuxSystemCounterReader>(net.procNetDev(), net.sysClassNet()));
    EXPECT_EQ(QCoro::waitFor(source.read()), (CounterSample{1000, 100}));

    net.writeRaw("garbage\n");
    // A failed read arrives as an empty optional through the task, not as an exception or the
    // previous sample.
    EXPECT_EQ(QCoro::waitFor(source.read()), std::nullopt);
}

} // namespace
} // namespace pellora
