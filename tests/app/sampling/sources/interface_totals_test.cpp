/*
 * Checks a running total over network interfaces whose selection can change between reads. The
 * first read sets the total to the counters of the interfaces that count; after that, each read
 * adds what the counted interfaces gained since the read before. An interface that joins later
 * adds nothing until its second read, which keeps its old traffic out. A failed read leaves the
 * total, the names and the earlier counters as they were.
 */
#include "app/sampling/sources/interface_totals.h"

#include "tests/app/sampling/sources/counter_sample_printer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pellora {
namespace {

using Names = std::vector<std::string>;

// The last field marks an interface that the automatic rule counts. A chosen list of names
// overrides it, so an uncounted reading can still add to the total.
InterfaceReading counted(const char* name, std::int64_t received, std::int64_t sent)
{
    return {name, received, sent, true};
}

InterfaceReading uncounted(const char* name, std::int64_t received, std::int64_t sent)
{
    return {name, received, sent, false};
}

TEST(InterfaceTotals, AChangeOfChoiceCountsOnlyTrafficAfterIt)
{
    InterfaceTotals totals;
    EXPECT_EQ(totals.add(std::vector{counted("eth0", 1000, 100), uncounted("wlan0", 5000, 500),
                                     uncounted("lo", 70, 70)}),
              (CounterSample{1000, 100}));
    EXPECT_EQ(totals.add(std::vector{counted("eth0", 1100, 110), uncounted("wlan0", 5200, 520),
                                     uncounted("lo", 80, 80)}),
              (CounterSample{1100, 110}));
    EXPECT_EQ(totals.countedNames(), (Names{"eth0"}));

    SCOPED_TRACE("from the rule to wlan0 alone: wlan0 adds from its next read on");
    totals.choose({{"wlan0"}});
    // Joining read: eth0 has stopped counting and wlan0 just records 5400 and 540, so the total
    // stands still. The next read adds 5500 - 5400 = 100.
    EXPECT_EQ(totals.add(std::vector{counted("eth0", 1200, 120), uncounted("wlan0", 5400, 540),
                                     uncounted("lo", 90, 90)}),
              (CounterSample{1100, 110}));
    EXPECT_EQ(totals.add(std::vector{counted("eth0", 1300, 130), uncounted("wlan0", 5500, 550),
                                     uncounted("lo", 99, 99)}),
              (CounterSample{1200, 120}));
    EXPECT_EQ(totals.countedNames(), (Names{"wlan0"}));

    SCOPED_TRACE("adding eth0 and an absent usb0, which counts once it appears");
    totals.choose({{"usb0", "eth0", "wlan0"}});
    EXPECT_EQ(totals.add(std::vector{counted("eth0", 1400, 140), uncounted("wlan0", 5600, 560),
                                     uncounted("lo", 99, 99)}),
              (CounterSample{1300, 130}));
    // eth0 and wlan0 add 100 each. usb0 appears for the first time, and its 9,000,000,000 is taken
    // as a starting point, not as traffic.
    EXPECT_EQ(totals.add(std::vector{counted("eth0", 1500, 150), uncounted("wlan0", 5700, 570),
                                     uncounted("lo", 99, 99), uncounted("usb0", 9'000'000'000, 0)}),
              (CounterSample{1500, 150}));
    EXPECT_EQ(totals.add(std::vector{counted("eth0", 1600, 160), uncounted("wlan0", 5800, 580),
                                     uncounted("lo", 99, 99), uncounted("usb0", 9'000'000'100, 10)}),
              (CounterSample{1800, 180}));
    // The names come back sorted, not in the order they were chosen.
    EXPECT_EQ(totals.countedNames(), (Names{"eth0", "usb0", "wlan0"}));
    EXPECT_EQ(totals.listedNames(), (Names{"eth0", "lo", "usb0", "wlan0"}));

    SCOPED_TRACE("back to the rule: eth0 still counts on, the others stop");
    totals.choose({});
    // eth0 counted in the read before and still does under the rule, so its 100 is added without a
    // joining read.
    EXPECT_EQ(totals.add(std::vector{counted("eth0", 1700, 170), uncounted("wlan0", 5900, 590),
                                     uncounted("lo", 99, 99), uncounted("usb0", 9'000'000'200, 20)}),
              (CounterSample{1900, 190}));
    EXPECT_EQ(totals.countedNames(), (Names{"eth0"}));
    EXPECT_TRUE(totals.choice().automatic());
}

TEST(InterfaceTotals, ARepeatedNameOrAnOverflowFailsAndChangesNothing)
{
    InterfaceTotals totals;
    ASSERT_EQ(totals.add(std::vector{counted("eth0", 1000, 100), counted("wlan0", 10, 1)}),
              (CounterSample{1010, 101}));

    EXPECT_EQ(
        totals.add(std::vector{counted("eth0", 2000, 200), counted("usb0", 5, 5), counted("eth0", 9, 9)}),
        std::nullopt);
    // The total stands at 1010. Adding 100 for eth0 and INT64_MAX - 10 for wlan0 would pass the
    // int64 limit, so the read is refused and eth0 keeps 1000 as its last value.
    EXPECT_EQ(totals.add(std::vector{counted("eth0", 1100, 110), counted("wlan0", INT64_MAX, 2)}),
              std::nullopt);
    // usb0 was in the first refused read and must not show up here.
    EXPECT_EQ(totals.listedNames(), (Names{"eth0", "wlan0"}));

    // Measured from the last good read: usb0 was never listed by one, so it joins now.
    EXPECT_EQ(
        totals.add(std::vector{counted("eth0", 1200, 120), counted("wlan0", 20, 2), counted("usb0", 7, 7)}),
        (CounterSample{1220, 122}));
    // The sum above is 1010 + 200 + 10 = 1220. Had the refused read moved eth0 on to 1100, it
    // would be 100 less.
    EXPECT_EQ(totals.countedNames(), (Names{"eth0", "usb0", "wlan0"}));
}

TEST(InterfaceTotals, NamesAreEmptyBeforeTheFirstGoodRead)
{
    InterfaceTotals totals;
    EXPECT_TRUE(totals.listedNames().empty());
    // The repeated name makes the very first read fail, so there is still no good read to take
    // names from.
    EXPECT_EQ(totals.add(std::vector{counted("eth0", 1, 1), counted("eth0", 1, 1)}), std::nullopt);
    EXPECT_TRUE(totals.listedNames().empty());
    EXPECT_TRUE(totals.countedNames().empty());
}

} // namespace
} // namespace pellora
