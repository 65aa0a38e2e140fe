/*
 * Checks how network traffic totals are built from a /proc/net/dev listing and the sysfs entries
 * of the interfaces. A test fills a FakeNetworkRoot, writes its listing to disk, and reads it
 * through a SystemCounterSource built by sourceOver over a LinuxSystemCounterReader; the
 * last-but-few tests use the same path to check deltas, names and choices. Totals carry over from
 * read to read inside one source, so the order of listings within a test matters, and each
 * expected sample builds on the one before. Changes to counters reach the source only once the
 * listing is written, while changes to links and index files reach the disk at once.
 */
#include "app/impl/sampling/sources/system/linux/system_counter_reader.h"

#include "app/impl/sampling/sources/system/system_counter_source.h"
#include "tests/app/parsers/counter_sample_printer.h"
#include "tests/app/parsers/proc_net_dev_fixtures.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace pellora {
namespace {

namespace fs = std::filesystem;
using fixtures::kProcNetDevHeader;
using fixtures::procNetDevLine;

// A sysfs tree and a /proc/net/dev file in a temporary directory.
class FakeNetworkRoot
{
public:
    // No listing is written here: until write(), writeRaw() or replace() runs, the path names no
    // file. The missing-file step in FailsOnMissingOrMalformedListings depends on that.
    FakeNetworkRoot() : root_(dir_.path().toStdString())
    {
        // link() puts its symlinks in this directory, and creating a symlink does not create the
        // parent directories.
        fs::create_directories(root_ / "class" / "net");
        counters_ = std::string(kProcNetDevHeader);
    }

    // An interface in /proc/net/dev only.
    void addCounters(const std::string& name, long long received, long long sent)
    {
        // Only the text in memory grows. Adding a name twice without resetCounters() in between
        // gives two lines for it, which ARepeatedNameFailsTheReadAndChangesNothing uses on
        // purpose.
        counters_ += procNetDevLine(name, received, sent);
    }

    // An interface with a sysfs entry pointing where the kernel would put it.
    void addDevice(const std::string& name, long long received, long long sent)
    {
        // Devices added this way share one PCI directory and differ only in the last part of the
        // path. What sets them apart from addVirtual() is that the target is not under
        // devices/virtual.
        link(name, "devices/pci0000:00/0000:00:03.0/net/" + name);
        addCounters(name, received, sent);
    }
    void addVirtual(const std::string& name, long long received, long long sent)
    {
        link(name, "devices/virtual/net/" + name);
        addCounters(name, received, sent);
    }

    // Creates the entry or points an existing one elsewhere. The old target directory stays, with
    // any index or state file in it, so tests can swap names between directories.
    void link(const std::string& name, const std::string& target)
    {
        // An existing directory is no error and keeps its files, so linking a second name to it
        // finds the index written earlier.
        fs::create_directories(root_ / target);
        const fs::path entry = root_ / "class" / "net" / name;
        // Creating a symlink fails when the entry exists, so the old one goes first. Removing an
        // entry that is not there is harmless, which covers the first call for a name.
        fs::remove(entry);
        // A relative link is resolved from the directory that holds it: from class/net, ../..
        // leads back to root_, so eth0 reaches root_/devices/virtual/net/eth0. The target must be
        // relative, as joining an absolute path would discard the ../.. prefix.
        fs::create_directory_symlink(fs::path("../..") / target, entry);
    }

    // Removes the symlink itself, not the directory it points to. The listing is separate: the
    // name must also be left out of the next one for the interface to be gone.
    void unlink(const std::string& name) { fs::remove(root_ / "class" / "net" / name); }

    // The kernel's ifindex file in the device directory a name links to.
    void setIndex(const std::string& target, int index)
    {
        // link() must have created the target directory first, or the stream fails to open and
        // nothing is written. The index belongs to the directory, not to the name, so it follows
        // the interface when names are swapped.
        std::ofstream(root_ / target / "ifindex") << index << '\n';
    }

    void setOperState(const std::string& target, const std::string& state)
    {
        std::ofstream(root_ / target / "operstate") << state << '\n';
    }

    // Sysfs links stay as they are, so after a reset a name added with addCounters() alone still
    // has the entry it was given before.
    void resetCounters() { counters_ = std::string(kProcNetDevHeader); }
    // Opening the stream truncates the existing file, so the path keeps the same file with new
    // contents. The temporary stream is flushed and closed at the end of the statement, before a
    // read can follow.
    void writeRaw(const std::string& text) { std::ofstream(procNetDev(), std::ios::binary) << text; }
    void write() { writeRaw(counters_); }
    // Writes another file and moves it over the listing, as an atomic update would.
    void replace()
    {
        // The new file sits beside the listing, so the rename stays within one filesystem, where
        // it replaces the target in a single step.
        const std::string next = procNetDev() + ".new";
        std::ofstream(next, std::ios::binary) << counters_;
        // The path now names a different file. A descriptor opened before this still refers to the
        // old one, with the old counters.
        fs::rename(next, procNetDev());
    }

    std::string procNetDev() const { return (root_ / "proc_net_dev").string(); }
    std::string sysClassNet() const { return (root_ / "class" / "net").string(); }

private:
    // Must stay declared before root_, which is initialised from its path. Its destructor removes
    // the whole tree.
    QTemporaryDir dir_;
    fs::path root_;
    std::string counters_;
};

// A clock that moves a second each time it is read: the totals read it once for each read.
class SecondPerReadClock final : public MonotonicClock
{
public:
    // Advances first and returns the new value, so the first call gives 1,000,000. With a fixed
    // second between reads, the rate of an interface is simply its delta, and the ceiling can be
    // tested without waiting.
    std::int64_t nowUs() const override { return nowUs_ += 1'000'000; }

private:
    // Mutable because nowUs() is const in the interface it overrides.
    mutable std::int64_t nowUs_ = 0;
};

// Runs the event loop until the read's coroutine finishes, so tests can be written as plain
// sequential code. A failed read comes back as nullopt.
std::optional<CounterSample> readOnce(SystemCounterSource& source)
{
    return QCoro::waitFor(source.read());
}

// Each source gets its own reader and clock, so no totals or time pass between tests. The tests
// declare net before the source, so the directory is still there for as long as the source lives.
SystemCounterSource sourceOver(const FakeNetworkRoot& net)
{
    return SystemCounterSource(
        std::make_unique<LinuxSystemCounterReader>(net.procNetDev(), net.sysClassNet()),
        std::make_shared<SecondPerReadClock>());
}

TEST(LinuxSystemCounterReader, CountsOnlyDeviceBackedInterfacesWhateverTheirState)
{
    FakeNetworkRoot net;
    net.addVirtual("lo", 1'000'000, 1'000'000);
    net.addDevice("eth0", 1000, 100);
    net.addDevice("wlp2s0", 2000, 200);
    // The state must make no difference: wlp2s0 still supplies 2000 and 200 of the expected total.
    net.setOperState("devices/pci0000:00/0000:00:03.0/net/wlp2s0", "down");
    // A single one of these counted by mistake would raise the total by 50,000, far more than both
    // devices hold.
    for (const char* name : {"br0", "veth12ab", "tun0", "tap0", "wg0", "dummy0", "ifb0", "docker0"})
        net.addVirtual(name, 50'000, 60'000);
    net.write();

    auto source = sourceOver(net);
    EXPECT_EQ(readOnce(source), (CounterSample{3000, 300}));
}

TEST(LinuxSystemCounterReader, SkipsInterfacesThatReceivedNothing)
{
    FakeNetworkRoot net;
    net.addDevice("eth0", 1000, 100);
    net.addDevice("eth1", 0, 5000); // sent but never received: not counted at all
    net.addVirtual("veth0", 0, 7000);
    net.write();

    auto source = sourceOver(net);
    // The sent total stays at 100 and not 5100: an interface with no received bytes is left out in
    // both directions.
    EXPECT_EQ(readOnce(source), (CounterSample{1000, 100}));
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
        auto source = sourceOver(net);
        // The two that received something add up to 1000 + 20 and 100 + 2. The 9 bytes sent by
        // tun0 are missing because it received nothing, so that rule holds in the fallback too.
        EXPECT_EQ(readOnce(source), (CounterSample{1020, 102}));
    }
    {
        SCOPED_TRACE("no sysfs entries at all");
        FakeNetworkRoot net;
        net.addCounters("lo", 1'000'000, 1'000'000);
        net.addCounters("eth0", 1000, 100);
        net.write();
        auto source = sourceOver(net);
        // The loopback must be left out here even though there is no sysfs entry to tell it from
        // the others.
        EXPECT_EQ(readOnce(source), (CounterSample{1000, 100}));
    }
    {
        SCOPED_TRACE("a device that received nothing still rules out the fallback");
        FakeNetworkRoot net;
        net.addDevice("eth0", 0, 0);
        net.addVirtual("veth0", 1000, 100);
        net.write();
        auto source = sourceOver(net);
        // The choice between devices and fallback depends on which interfaces are present, not on
        // their traffic. Otherwise veth0 would give 1000 here.
        EXPECT_EQ(readOnce(source), (CounterSample{0, 0}));
    }
}

TEST(LinuxSystemCounterReader, ResolvesEachNameOnceAndAgainWhenItReturnsOrItsCountersFall)
{
    FakeNetworkRoot net;
    net.addDevice("eth0", 1000, 100);
    net.addDevice("eth1", 10, 1);
    net.write();
    auto source = sourceOver(net);
    ASSERT_EQ(readOnce(source), (CounterSample{1010, 101}));

    // eth0 stays listed: its cached answer holds even if its entry were to change.
    net.link("eth0", "devices/virtual/net/eth0");
    net.resetCounters();
    net.addCounters("eth0", 1100, 110);
    net.addCounters("eth1", 10, 1);
    net.write();
    // Both deltas are counted: 1010 + 100 from eth0 + 0 from eth1. Had the new link been followed
    // at once, eth0 would be virtual and its 100 would be missing.
    EXPECT_EQ(readOnce(source), (CounterSample{1110, 111}));

    // Once gone for a read, a returning name is looked up afresh: eth0 is virtual now.
    net.resetCounters();
    net.addCounters("eth1", 10, 1);
    net.write();
    // The bytes eth0 added earlier stay in the total after it disappears; the sample is a running
    // sum, not the sum of the current lines.
    EXPECT_EQ(readOnce(source), (CounterSample{1110, 111}));
    net.resetCounters();
    net.addCounters("eth0", 1200, 120);
    net.addCounters("eth1", 20, 2);
    net.write();
    // Only the 10 and 1 from eth1 are added, as eth0 now resolves to a virtual directory while a
    // device is still present.
    EXPECT_EQ(readOnce(source), (CounterSample{1120, 112}));

    // Counters that fall (here another, virtual, eth1 made under the same name) are looked up
    // afresh too: with no device left, everything but lo counts from its next read on.
    net.link("eth1", "devices/virtual/net/eth1");
    net.resetCounters();
    net.addCounters("eth0", 1300, 130);
    net.addCounters("eth1", 5, 1);
    net.write();
    // The drop of eth1 from 20 to 5 adds nothing, and eth0 only gets its starting point of 1300 in
    // this read.
    EXPECT_EQ(readOnce(source), (CounterSample{1120, 112}));
    net.resetCounters();
    net.addCounters("eth0", 1400, 140);
    net.addCounters("eth1", 15, 2);
    net.write();
    // Both count in the fallback now: 100 from eth0 and 10 from eth1 give 1230, and 10 + 1 sent
    // give 123.
    EXPECT_EQ(readOnce(source), (CounterSample{1230, 123}));
}

// Two interfaces that trade names between reads, as the kernel shows them: each keeps its place in
// the listing (the order of the indexes), its counters and its sysfs directory, under the other name.
TEST(LinuxSystemCounterReader, InterfacesThatTradeNamesStartAgainFromTheirOwnCounters)
{
    const std::string quiet = "devices/pci0000:00/0000:00:03.0/net/quiet";
    const std::string busy = "devices/pci0000:00/0000:00:04.0/net/busy";
    const std::string bridge = "devices/virtual/net/bridge";
    FakeNetworkRoot net;
    net.link("eth0", quiet);
    net.link("eth1", busy);
    net.link("br0", bridge);
    // The indexes live in the device directories, so relinking a name below makes it show another
    // index, as a swap of names would.
    net.setIndex(quiet, 2);
    net.setIndex(busy, 3);
    net.setIndex(bridge, 4);
    auto source = sourceOver(net);
    // Lines are written in the order given, and sent is always a hundredth of received, so one
    // number per interface fixes both columns.
    const auto list = [&net](const std::vector<std::pair<std::string, long long>>& interfaces) {
        net.resetCounters();
        for (const auto& [name, received] : interfaces)
            net.addCounters(name, received, received / 100);
        net.write();
    };

    list({{"eth0", 860'000}, {"eth1", 250'000'000}, {"br0", 900'000'000}});
    ASSERT_EQ(readOnce(source), (CounterSample{250'860'000, 2'508'600}));
    EXPECT_EQ(source.countedInterfaces(), (std::vector<std::string>{"eth0", "eth1"}));
    {
        SCOPED_TRACE("two devices: 249 MB more under eth0 in a second is well under the ceiling");
        net.link("eth0", busy);
        net.link("eth1", quiet);
        list({{"eth1", 860'000}, {"eth0", 250'000'000}, {"br0", 900'000'000}});
        // The total stands still: each name now has another interface behind it and only sets a
        // new baseline. Comparing by name alone would add 250,000,000 - 860,000 = 249,140,000 for
        // eth0, which the ceiling would let through.
        EXPECT_EQ(readOnce(source), (CounterSample{250'860'000, 2'508'600}));
        list({{"eth1", 860'100}, {"eth0", 250'000'500}, {"br0", 900'000'000}});
        // Counting goes on from the swapped baselines: 100 + 500 received, and 1 + 5 sent.
        EXPECT_EQ(readOnce(source), (CounterSample{250'860'600, 2'508'606}));
    }
    {
        SCOPED_TRACE("a device and a bridge: the name eth0 goes virtual and is no longer counted");
        net.link("eth0", bridge);
        net.link("br0", busy);
        list({{"eth1", 860'200}, {"br0", 250'000'600}, {"eth0", 900'000'000}});
        // Only eth1 adds its 100 and 1. The busy device has just become br0, so its first read
        // under that name sets a baseline.
        EXPECT_EQ(readOnce(source), (CounterSample{250'860'700, 2'508'607}));
        // The listing had eth1 before br0, yet the names come back sorted.
        EXPECT_EQ(source.countedInterfaces(), (std::vector<std::string>{"br0", "eth1"}));
        list({{"eth1", 860'300}, {"br0", 250'000'700}, {"eth0", 900'100'000}});
        // eth1 and br0 add 100 each. The 100,000 that the bridge moved under the name eth0 stays
        // out.
        EXPECT_EQ(readOnce(source), (CounterSample{250'860'900, 2'508'609}));
    }
}

TEST(LinuxSystemCounterReader, ReadsFilesLargerThanOneBuffer)
{
    FakeNetworkRoot net;
    long long expectedReceived = 0;
    for (int i = 0; i < 600; ++i) {
        // No sysfs entries are made, so the fallback counts all of them. Starting at 1000 keeps
        // every received count above zero, so none is skipped and the sent total is 600.
        net.addCounters("veth" + std::to_string(i), 1000 + i, 1);
        expectedReceived += 1000 + i;
    }
    net.write();
    auto source = sourceOver(net);
    EXPECT_EQ(readOnce(source), (CounterSample{expectedReceived, 600}));
}

TEST(LinuxSystemCounterReader, FailsOnMissingOrMalformedListings)
{
    // Nothing is written yet, and the same source serves all the steps, so the last one also shows
    // that earlier failures leave nothing behind.
    FakeNetworkRoot net;
    auto source = sourceOver(net);
    {
        SCOPED_TRACE("missing file");
        EXPECT_EQ(readOnce(source), std::nullopt);
    }
    {
        SCOPED_TRACE("truncated line");
        // The eth0 line is complete, but one cut-off line fails the whole read; no partial total
        // is given.
        net.writeRaw(std::string(kProcNetDevHeader) + procNetDevLine("eth0", 1, 1) + "  eth1: 5 5 0");
        EXPECT_EQ(readOnce(source), std::nullopt);
    }
    {
        SCOPED_TRACE("header of another layout");
        // The eth0 line is valid again, so the header alone must cause the failure.
        net.writeRaw("Inter-|   Receive   |  Transmit\n face |packets bytes\n" +
                     procNetDevLine("eth0", 1, 1));
        EXPECT_EQ(readOnce(source), std::nullopt);
    }
    {
        SCOPED_TRACE("recovers once the file is good again");
        net.resetCounters();
        net.addDevice("eth0", 5, 6);
        net.write();
        EXPECT_EQ(readOnce(source), (CounterSample{5, 6}));
    }
}

TEST(LinuxSystemCounterReader, CountersAtTheTopOfAnyColumnKeepEveryReadGoing)
{
    FakeNetworkRoot net;
    net.link("eth0", "devices/pci0000:00/0000:00:03.0/net/eth0");
    net.link("eth1", "devices/pci0000:00/0000:00:04.0/net/eth1");
    std::string unused; // the seven columns after each byte column, all at 2^64 - 1
    for (int i = 0; i < 7; ++i)
        unused += " " + std::to_string(UINT64_MAX);
    const auto list = [&](unsigned long long eth0In, unsigned long long eth0Out, unsigned long long eth1In) {
        // Written by hand because the filler columns matter here: each line has received bytes,
        // seven columns, sent bytes, then seven more.
        net.writeRaw(std::string(kProcNetDevHeader) + "  eth0: " + std::to_string(eth0In) + unused + " " +
                     std::to_string(eth0Out) + unused + "\n" + procNetDevLine("eth1", eth1In, 10));
    };
    auto source = sourceOver(net);

    // The first total is the sum modulo 2^63: 1000 + 2^64 - 1 leaves 999.
    list(1000, 100, UINT64_MAX);
    EXPECT_EQ(readOnce(source), (CounterSample{999, 110}));
    list(2000, 200, UINT64_MAX);
    EXPECT_EQ(readOnce(source), (CounterSample{1999, 210}));
    // eth1's counter wraps: it falls, adds nothing, and counts on from there.
    list(3000, 300, 40);
    // The 1000 from eth0 is all that is added to 1999, although eth1 went from 2^64 - 1 to 40.
    EXPECT_EQ(readOnce(source), (CounterSample{2999, 310}));
    list(4000, 400, 540);
    EXPECT_EQ(readOnce(source), (CounterSample{4499, 410}));
    // eth0 jumps by 20 GB in the second since the last read, past the 5 GiB/s ceiling: it adds
    // nothing while eth1 counts on, and eth0 counts again from its new counters.
    list(20'000'004'000, 500, 640);
    // The jump drops both directions of eth0: its sent count rose by 100, yet the sent total stays
    // at 410. Only the 100 received by eth1 is added to 4499.
    EXPECT_EQ(readOnce(source), (CounterSample{4599, 410}));
    list(20'000'005'000, 600, 740);
    // The baseline moved along with the jump, so eth0 adds 1000 and 100, and eth1 adds another 100
    // received.
    EXPECT_EQ(readOnce(source), (CounterSample{5699, 510}));
}

// The reader keeps the listing open between reads; it still follows the path.
TEST(LinuxSystemCounterReader, ReadsTheListingAgainAfterItIsRewrittenReplacedOrRemoved)
{
    FakeNetworkRoot net;
    net.addDevice("eth0", 10, 1);
    net.write();
    auto source = sourceOver(net);
    ASSERT_EQ(readOnce(source), (CounterSample{10, 1}));
    {
        SCOPED_TRACE("rewritten in place");
        net.resetCounters();
        net.addDevice("eth0", 20, 2);
        net.write();
        EXPECT_EQ(readOnce(source), (CounterSample{20, 2}));
    }
    {
        SCOPED_TRACE("replaced by another file");
        net.resetCounters();
        net.addDevice("eth0", 30, 3);
        net.replace();
        // Fails if the reader goes on using the file it had open, which still holds 20 and 2.
        EXPECT_EQ(readOnce(source), (CounterSample{30, 3}));
    }
    {
        SCOPED_TRACE("removed");
        fs::remove(net.procNetDev());
        EXPECT_EQ(readOnce(source), std::nullopt);
    }
    {
        SCOPED_TRACE("back");
        net.write();
        // The counters are the same as before the removal, so the delta is 0 and the total goes on
        // from 30; the failed read did not reset it.
        EXPECT_EQ(readOnce(source), (CounterSample{30, 3}));
    }
}

TEST(LinuxSystemCounterReader, ReadsThisMachinesCounters)
{
    SystemCounterSource source(std::make_unique<LinuxSystemCounterReader>(), std::make_shared<SteadyClock>());
    const auto sample = readOnce(source);
    ASSERT_TRUE(sample.has_value()) << "the real /proc/net/dev did not parse";
    // The values differ from machine to machine, so only their sign can be checked.
    EXPECT_GE(sample->received, 0);
    EXPECT_GE(sample->sent, 0);
}

TEST(SystemCounterSource, YieldsWhatItsReaderReads)
{
    FakeNetworkRoot net;
    net.addDevice("eth0", 1000, 100);
    net.write();
    auto source = sourceOver(net);
    EXPECT_EQ(readOnce(source), (CounterSample{1000, 100}));

    net.writeRaw("garbage\n");
    EXPECT_EQ(readOnce(source), std::nullopt);
}

// One listing of the interfaces and the sample it must give.
struct ListingStep
{
    // Adds the interfaces of one step; the test clears the counters before and writes the file
    // after. Sysfs entries persist between steps, so an interface that goes away has to be
    // unlinked here.
    std::function<void(FakeNetworkRoot&)> list;
    CounterSample expected;
};

struct InterfaceChangeCase
{
    const char* name;
    std::vector<ListingStep> steps;

    // GoogleTest finds this through the argument's type and prints the case by its name instead of
    // its raw bytes.
    friend void PrintTo(const InterfaceChangeCase& change, std::ostream* os) { *os << change.name; }
};

class SystemCounterSourceInterfaceChanges : public testing::TestWithParam<InterfaceChangeCase>
{
};

TEST_P(SystemCounterSourceInterfaceChanges, EachInterfaceAddsOnlyWhatItMovedWhileCounted)
{
    FakeNetworkRoot net;
    // One source for all steps, since each expected sample is the running total after the steps
    // before it.
    SystemCounterSource source = sourceOver(net);
    int step = 0;
    for (const ListingStep& listing : GetParam().steps) {
        SCOPED_TRACE("step " + std::to_string(++step));
        net.resetCounters();
        listing.list(net);
        net.write();
        EXPECT_EQ(readOnce(source), listing.expected);
    }
}

// As a first reading this must serve only as a baseline; any part of it that leaked into a total
// would dwarf the small deltas around it.
constexpr long long kHigh = 1'000'000'000'000;

INSTANTIATE_TEST_SUITE_P(
    Listings, SystemCounterSourceInterfaceChanges,
    testing::Values(InterfaceChangeCase{"unplugged",
                                        {{[](FakeNetworkRoot& net) {
                                              net.addDevice("eth0", 1000, 100);
                                              net.addDevice("usb0", 5000, 500);
                                          },
                                          {6000, 600}},
                                         {[](FakeNetworkRoot& net) {
                                              net.addDevice("eth0", 1100, 110);
                                              net.addDevice("usb0", 5200, 520);
                                          },
                                          {6300, 630}},
                                         // usb0 takes nothing away: only eth0's 100 and 10 are added.
                                         {[](FakeNetworkRoot& net) {
                                              net.unlink("usb0");
                                              net.addDevice("eth0", 1200, 120);
                                          },
                                          {6400, 640}}}},
                    InterfaceChangeCase{
                        "plugged in with high totals",
                        {{[](FakeNetworkRoot& net) { net.addDevice("eth0", 1000, 100); }, {1000, 100}},
                         {[](FakeNetworkRoot& net) {
                              net.addDevice("eth0", 1100, 110);
                              // usb0 joins with its counters as the starting point, so only the
                              // 100 and 10 from eth0 are added.
                              net.addDevice("usb0", kHigh, kHigh / 10);
                          },
                          {1100, 110}},
                         {[](FakeNetworkRoot& net) {
                              net.addDevice("eth0", 1200, 120);
                              // 1100 + 100 from eth0 + 50 from usb0 gives 1250, and 110 + 10 + 5
                              // gives 125.
                              net.addDevice("usb0", kHigh + 50, kHigh / 10 + 5);
                          },
                          {1250, 125}}}},
                    InterfaceChangeCase{"a driver reset",
                                        {{[](FakeNetworkRoot& net) {
                                              net.addDevice("eth0", 1000, 100);
                                              net.addDevice("wlan0", 2000, 200);
                                          },
                                          {3000, 300}},
                                         {[](FakeNetworkRoot& net) {
                                              // The fall from 1000 to 10 adds nothing and takes
                                              // nothing away; the 100 added comes from wlan0.
                                              net.addDevice("eth0", 10, 1);
                                              net.addDevice("wlan0", 2100, 210);
                                          },
                                          {3100, 310}},
                                         {[](FakeNetworkRoot& net) {
                                              // eth0 counts from its new low point: 60 - 10 = 50,
                                              // plus 100 from wlan0, gives 3250.
                                              net.addDevice("eth0", 60, 6);
                                              net.addDevice("wlan0", 2200, 220);
                                          },
                                          {3250, 325}},
                                         // Each counter on its own: received falls, sent still moves.
                                         {[](FakeNetworkRoot& net) {
                                              net.addDevice("eth0", 5, 16);
                                              net.addDevice("wlan0", 2200, 220);
                                          },
                                          {3250, 335}}}},
                    InterfaceChangeCase{
                        "renamed",
                        {{[](FakeNetworkRoot& net) { net.addDevice("eth0", 1000, 100); }, {1000, 100}},
                         {[](FakeNetworkRoot& net) {
                              net.unlink("eth0");
                              // A new name is a new interface to the totals, so the 50 bytes moved
                              // since the last read are not counted. The next step counts on from
                              // 1050.
                              net.addDevice("enp3s0", 1050, 105);
                          },
                          {1000, 100}},
                         {[](FakeNetworkRoot& net) { net.addDevice("enp3s0", 1150, 115); }, {1100, 110}}}},
                    InterfaceChangeCase{"received count leaving 0",
                                        {{[](FakeNetworkRoot& net) {
                                              net.addDevice("eth0", 1000, 100);
                                              net.addDevice("eth1", 0, 9000);
                                          },
                                          {1000, 100}},
                                         {[](FakeNetworkRoot& net) {
                                              net.addDevice("eth0", 1100, 110);
                                              // eth1 becomes countable once it has received
                                              // something, but this read only sets its baseline.
                                              // Neither the 500 nor the 9100 enters the total.
                                              net.addDevice("eth1", 500, 9100);
                                          },
                                          {1100, 110}},
                                         {[](FakeNetworkRoot& net) {
                                              net.addDevice("eth0", 1200, 120);
                                              // Now both directions count: 100 + 100 received, and
                                              // 10 + 50 sent, which gives 170.
                                              net.addDevice("eth1", 600, 9150);
                                          },
                                          {1300, 170}}}},
                    InterfaceChangeCase{"container fallback switching off and on",
                                        {{[](FakeNetworkRoot& net) {
                                              net.addVirtual("lo", 50'000, 50'000);
                                              net.addVirtual("eth0", 1000, 100);
                                          },
                                          {1000, 100}},
                                         // A device arrives: the veth is no longer counted, the device joins.
                                         {[](FakeNetworkRoot& net) {
                                              net.addVirtual("lo", 60'000, 60'000);
                                              net.addVirtual("eth0", 1100, 110);
                                              net.addDevice("eth1", 5000, 500);
                                          },
                                          {1000, 100}},
                                         {[](FakeNetworkRoot& net) {
                                              net.addVirtual("lo", 70'000, 70'000);
                                              net.addVirtual("eth0", 1200, 120);
                                              // Only the device's 100 is added; the 100 that the
                                              // veth moved in the same time is left out.
                                              net.addDevice("eth1", 5100, 510);
                                          },
                                          {1100, 110}},
                                         // The device leaves: the veth is counted again from its next read.
                                         {[](FakeNetworkRoot& net) {
                                              // Without this the entry would remain in sysfs
                                              // although the listing no longer names the device.
                                              net.unlink("eth1");
                                              net.addVirtual("lo", 80'000, 80'000);
                                              net.addVirtual("eth0", 1300, 130);
                                          },
                                          {1100, 110}},
                                         {[](FakeNetworkRoot& net) {
                                              net.addVirtual("lo", 90'000, 90'000);
                                              net.addVirtual("eth0", 1400, 140);
                                          },
                                          {1200, 120}}}}),
    [](const testing::TestParamInfo<InterfaceChangeCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "a driver
        // reset" becomes a_driver_reset. The results must also differ from one another.
        std::string name = info.param.name;
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
        return name;
    });

TEST(SystemCounterSource, NamesEveryListedInterfaceAndCountsTheChosenOnesWithoutASpike)
{
    FakeNetworkRoot net;
    // The listing is a function of the step number: each step moves 100 bytes in on wlp2s0 and
    // 1000 on docker0, so the total shows which of them was counted.
    const auto list = [&net](long long step) {
        net.resetCounters();
        net.addVirtual("lo", 50'000 + step, 50'000 + step);
        net.addDevice("wlp2s0", 2000 + 100 * step, 200 + 10 * step);
        net.addVirtual("docker0", 70'000 + 1000 * step, 7000 + 100 * step);
        net.write();
    };
    auto source = sourceOver(net);
    list(0);
    ASSERT_EQ(readOnce(source), (CounterSample{2000, 200}));
    // Seen names include the loopback and the uncounted bridge, in sorted order rather than
    // listing order.
    EXPECT_EQ(source.seenInterfaces(), (std::vector<std::string>{"docker0", "lo", "wlp2s0"}));
    EXPECT_EQ(source.countedInterfaces(), (std::vector<std::string>{"wlp2s0"}));

    source.choose({{"docker0"}});
    list(1);
    // The chosen docker0 starts from 71,000 as its baseline, and wlp2s0 no longer counts, so the
    // total neither jumps nor moves.
    EXPECT_EQ(readOnce(source), (CounterSample{2000, 200}));
    list(2);
    // The 1000 and 100 that docker0 moved between steps 1 and 2 are the first it adds.
    EXPECT_EQ(readOnce(source), (CounterSample{3000, 300}));
    EXPECT_EQ(source.countedInterfaces(), (std::vector<std::string>{"docker0"}));
    EXPECT_EQ(source.interfaceChoice(), (InterfaceChoice{{"docker0"}}));
}

// Every listed interface's own traffic since the read before, counted or not, for each read.
TEST(SystemCounterSource, GivesEachInterfacesDeltasForEveryRead)
{
    const std::string device = "devices/pci0000:00/0000:00:03.0/net/eth0";
    const std::string bridge = "devices/virtual/net/br0";
    FakeNetworkRoot net;
    net.link("eth0", device);
    net.link("br0", bridge);
    net.setIndex(device, 2);
    net.setIndex(bridge, 3);
    auto source = sourceOver(net);
    const auto list = [&net](long long eth0, long long br0) {
        net.resetCounters();
        net.addCounters("eth0", eth0, eth0 / 10);
        net.addCounters("br0", br0, br0 / 10);
        net.write();
    };
    using Moved = std::tuple<std::string, int, bool, std::uint64_t, std::uint64_t>;
    // Flattens the readings into tuples that can be compared as a whole, each with its own copy of
    // the name.
    const auto moved = [&source] {
        std::vector<Moved> all;
        for (const InterfaceReading& reading : source.interfaceReadings())
            all.emplace_back(std::string(reading.name), reading.index, reading.continued,
                             reading.receivedDelta, reading.sentDelta);
        return all;
    };

    list(1000, 500);
    ASSERT_EQ(readOnce(source), (CounterSample{1000, 100}));
    // Readings keep the order of the listing. On a first read there is nothing to compare with, so
    // the deltas are 0 even though the total already holds the 1000 from eth0.
    EXPECT_EQ(moved(), (std::vector<Moved>{{"eth0", 2, false, 0, 0}, {"br0", 3, false, 0, 0}}));
    list(1300, 700);
    ASSERT_EQ(readOnce(source), (CounterSample{1300, 130}));
    // br0 reports its 200 and 20 although it is virtual and adds nothing to the total.
    EXPECT_EQ(moved(), (std::vector<Moved>{{"eth0", 2, true, 300, 30}, {"br0", 3, true, 200, 20}}));
    // Another br0 made under the name: a new index, a new baseline.
    net.setIndex(bridge, 7);
    list(1400, 10);
    ASSERT_EQ(readOnce(source), (CounterSample{1400, 140}));
    // The index changed from 3 to 7, so br0 is not continued and its deltas are 0, while eth0 is
    // unaffected.
    EXPECT_EQ(moved(), (std::vector<Moved>{{"eth0", 2, true, 100, 10}, {"br0", 7, false, 0, 0}}));
    net.writeRaw("garbage\n");
    EXPECT_EQ(readOnce(source), std::nullopt);
    // A failed read clears the readings, so the deltas of an earlier read cannot be taken for new
    // ones.
    EXPECT_TRUE(source.interfaceReadings().empty());
}

TEST(SystemCounterSource, ARepeatedNameFailsTheReadAndChangesNothing)
{
    FakeNetworkRoot net;
    SystemCounterSource source = sourceOver(net);
    net.addDevice("eth0", 1000, 100);
    net.write();
    ASSERT_EQ(readOnce(source), (CounterSample{1000, 100}));

    // The counters are not reset first, so the listing now has two eth0 lines.
    net.addCounters("eth0", 5'000'000'000, 5'000'000'000);
    net.write();
    EXPECT_EQ(readOnce(source), std::nullopt);

    net.resetCounters();
    net.addDevice("eth0", 1100, 110);
    net.write();
    // The delta is taken from the last good read, 1100 - 1000. Had the failed read stored
    // 5,000,000,000 as the baseline, this would look like a fall and the total would stay at 1000.
    EXPECT_EQ(readOnce(source), (CounterSample{1100, 110}));
}

} // namespace
} // namespace pellora
