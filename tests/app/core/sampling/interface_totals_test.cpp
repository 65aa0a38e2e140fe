/*
 * Checks how raw per-interface counters become one running total. InterfaceDeltas compares a read
 * with the last good one and writes into each reading whether it continues and how far it moved;
 * InterfaceTotals then adds the movements of the counted interfaces. The order matters, because
 * the totals rely on what the deltas wrote. The first good read seeds the total with the counters
 * themselves, and from then on an interface that joins contributes nothing until its next read.
 */
#include "app/core/sampling/interface_totals.h"

#include "app/core/sampling/interface_deltas.h"

#include "app/core/sampling/throughput_rates.h"
#include "tests/app/parsers/counter_sample_printer.h"
#include "tests/support/fake_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace pellora {
namespace {

using Names = std::vector<std::string>;

// The final flag says that the automatic rule counts this interface; an explicit choice of names
// overrides it.
InterfaceReading counted(const char* name, std::uint64_t received, std::uint64_t sent)
{
    return {name, received, sent, true};
}

InterfaceReading uncounted(const char* name, std::uint64_t received, std::uint64_t sent)
{
    return {name, received, sent, false};
}

class InterfaceTotalsReads : public ::testing::Test
{
protected:
    // One read, a second after the one before unless told otherwise.
    // The readings go through the deltas first, as a reader's do.
    std::optional<CounterSample> add(std::vector<InterfaceReading> readings, std::int64_t afterMs = 1000)
    {
        // The clock moves even when the read is then refused, as real time would.
        clock_.advance(afterMs);
        // A refused read never reaches the totals, so they keep their sum and names.
        if (!deltas_.update(readings))
            return std::nullopt;
        return totals_.add(readings);
    }

    // The totals are constructed from the clock, so it has to be declared before them.
    testing::FakeClock clock_;
    InterfaceDeltas deltas_;
    InterfaceTotals totals_{clock_};
};

TEST_F(InterfaceTotalsReads, AChangeOfChoiceCountsOnlyTrafficAfterIt)
{
    // Only eth0 is counted by the rule, so the total is seeded with its counters and not with
    // those of wlan0 or lo.
    EXPECT_EQ(add({counted("eth0", 1000, 100), uncounted("wlan0", 5000, 500), uncounted("lo", 70, 70)}),
              (CounterSample{1000, 100}));
    EXPECT_EQ(add({counted("eth0", 1100, 110), uncounted("wlan0", 5200, 520), uncounted("lo", 80, 80)}),
              (CounterSample{1100, 110}));
    EXPECT_EQ(totals_.countedNames(), (Names{"eth0"}));

    SCOPED_TRACE("from the rule to wlan0 alone: wlan0 adds from its next read on");
    totals_.choose({{"wlan0"}});
    // The total stands still for this read: eth0 is no longer counted, and wlan0 is only joining,
    // so its 200 bytes are left out.
    EXPECT_EQ(add({counted("eth0", 1200, 120), uncounted("wlan0", 5400, 540), uncounted("lo", 90, 90)}),
              (CounterSample{1100, 110}));
    EXPECT_EQ(add({counted("eth0", 1300, 130), uncounted("wlan0", 5500, 550), uncounted("lo", 99, 99)}),
              (CounterSample{1200, 120}));
    EXPECT_EQ(totals_.countedNames(), (Names{"wlan0"}));

    SCOPED_TRACE("adding eth0 and an absent usb0, which counts once it appears");
    totals_.choose({{"usb0", "eth0", "wlan0"}});
    // Only wlan0's 100 bytes are added. eth0 was out of the choice at the previous read and has to
    // join afresh.
    EXPECT_EQ(add({counted("eth0", 1400, 140), uncounted("wlan0", 5600, 560), uncounted("lo", 99, 99)}),
              (CounterSample{1300, 130}));
    // eth0 and wlan0 add 100 each. The 9,000,000,000 bytes usb0 arrives with predate its joining
    // and must not appear as a burst.
    EXPECT_EQ(add({counted("eth0", 1500, 150), uncounted("wlan0", 5700, 570), uncounted("lo", 99, 99),
                   uncounted("usb0", 9'000'000'000, 0)}),
              (CounterSample{1500, 150}));
    EXPECT_EQ(add({counted("eth0", 1600, 160), uncounted("wlan0", 5800, 580), uncounted("lo", 99, 99),
                   uncounted("usb0", 9'000'000'100, 10)}),
              (CounterSample{1800, 180}));
    // Names come out sorted, whatever order the read listed them in.
    EXPECT_EQ(totals_.countedNames(), (Names{"eth0", "usb0", "wlan0"}));
    EXPECT_EQ(totals_.listedNames(), (Names{"eth0", "lo", "usb0", "wlan0"}));

    SCOPED_TRACE("back to the rule: eth0 still counts on, the others stop");
    totals_.choose({});
    // Joining applies to newly counted interfaces; eth0 was counted under both choices, so its 100
    // bytes are kept across the switch.
    EXPECT_EQ(add({counted("eth0", 1700, 170), uncounted("wlan0", 5900, 590), uncounted("lo", 99, 99),
                   uncounted("usb0", 9'000'000'200, 20)}),
              (CounterSample{1900, 190}));
    EXPECT_EQ(totals_.countedNames(), (Names{"eth0"}));
    EXPECT_TRUE(totals_.choice().automatic());
}

TEST_F(InterfaceTotalsReads, ARepeatedNameFailsAndChangesNothing)
{
    ASSERT_EQ(add({counted("eth0", 1000, 100), counted("wlan0", 10, 1)}), (CounterSample{1010, 101}));

    // The second eth0 makes the whole read fail, so neither the new counters nor usb0 leave a
    // trace.
    EXPECT_EQ(add({counted("eth0", 2000, 200), counted("usb0", 5, 5), counted("eth0", 9, 9)}), std::nullopt);
    EXPECT_EQ(totals_.listedNames(), (Names{"eth0", "wlan0"}));

    // Measured from the last good read: usb0 was never listed by one, so it joins now.
    EXPECT_EQ(add({counted("eth0", 1200, 120), counted("wlan0", 20, 2), counted("usb0", 7, 7)}),
              (CounterSample{1220, 122}));
    EXPECT_EQ(totals_.countedNames(), (Names{"eth0", "usb0", "wlan0"}));
}

TEST_F(InterfaceTotalsReads, NamesAreEmptyBeforeTheFirstGoodRead)
{
    EXPECT_TRUE(totals_.listedNames().empty());
    // A failed first read does not seed anything, so the names stay empty.
    EXPECT_EQ(add({counted("eth0", 1, 1), counted("eth0", 1, 1)}), std::nullopt);
    EXPECT_TRUE(totals_.listedNames().empty());
    EXPECT_TRUE(totals_.countedNames().empty());
}

TEST_F(InterfaceTotalsReads, ANameWhoseIndexChangedIsAnotherInterfaceThatJoinsAtItsNextRead)
{
    // The last field is the interface's index, which together with the name identifies it.
    ASSERT_EQ(add({{"eth0", 1000, 100, true, 2}, {"eth1", 5000, 500, true, 3}}), (CounterSample{6000, 600}));
    // The two traded names: each name's counters rose or fell by another interface's, not by traffic.
    EXPECT_EQ(add({{"eth1", 1000, 100, true, 2}, {"eth0", 5000, 500, true, 3}}), (CounterSample{6000, 600}));
    // Both have joined by now, so they add 10 and 100 received, 1 and 10 sent.
    EXPECT_EQ(add({{"eth1", 1010, 101, true, 2}, {"eth0", 5100, 510, true, 3}}), (CounterSample{6110, 611}));
}

constexpr auto kCeiling = static_cast<std::uint64_t>(kRateCeiling); // bytes in one second at the ceiling

struct MoveCase
{
    const char* name;
    std::int64_t afterMs;
    std::uint64_t received; // eth0's growth since the first read
    std::uint64_t sent;
    // A case past the ceiling expects zero in both directions, even if just one of them was too
    // fast.
    CounterSample expected; // eth0's share of the second total, beside eth1's 10 and 1
};

TEST(InterfaceTotals, AnInterfaceMovingFasterThanTheCeilingStartsAgainFromItsNewCounters)
{
    // A start above zero shows that growth is judged, not the counter's size.
    constexpr std::uint64_t kStart = 1'000'000;
    // The allowance scales with the time elapsed and includes its limit: a tenth of a second
    // allows a tenth of the ceiling, and one byte more is refused. The last case stops 2 * kStart
    // short of the maximum so that adding kStart, and later 50 more, does not wrap the counter.
    const MoveCase cases[] = {
        {"the ceiling for a second", 1000, kCeiling, 7, {kCeiling, 7}},
        {"past it by one byte", 1000, kCeiling + 1, 7, {0, 0}},
        {"sent past it alone", 1000, 5, kCeiling + 1, {0, 0}},
        {"twice the ceiling over two seconds", 2000, 2 * kCeiling, 0, {2 * kCeiling, 0}},
        {"a tenth of it over a tenth of a second", 100, kCeiling / 10, 0, {kCeiling / 10, 0}},
        {"past what a tenth of a second allows", 100, kCeiling / 10 + 1, 0, {0, 0}},
        {"a counter jumping near the top", 1000, UINT64_MAX - 2 * kStart, 0, {0, 0}},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        testing::FakeClock clock;
        InterfaceDeltas deltas;
        InterfaceTotals totals(clock);
        const auto add = [&deltas, &totals](std::vector<InterfaceReading> readings) {
            // An expectation that goes on after failure is used because the fatal kind cannot
            // appear in a function that returns a value.
            EXPECT_TRUE(deltas.update(readings));
            return totals.add(readings);
        };
        ASSERT_EQ(add(std::vector{counted("eth0", kStart, kStart), counted("eth1", 100, 10)}),
                  (CounterSample{kStart + 100, kStart + 10}));
        clock.advance(c.afterMs);
        const CounterSample first{kStart + 100, kStart + 10};
        // eth1 adds its 10 and 1 in every case, so refusing eth0's growth must not cost the other
        // interface its own.
        EXPECT_EQ(
            add(std::vector{counted("eth0", kStart + c.received, kStart + c.sent), counted("eth1", 110, 11)}),
            (CounterSample{first.received + c.expected.received + 10, first.sent + c.expected.sent + 1}));

        // Either way eth0 counts on from the counters it has now.
        clock.advance(1000);
        // eth0 adds 50 and 5 more while eth1 stands still, giving 60 and 6. Had a refused jump
        // left the old baseline in place, it would be measured again here.
        EXPECT_EQ(
            add(std::vector{counted("eth0", kStart + c.received + 50, kStart + c.sent + 5),
                            counted("eth1", 110, 11)}),
            (CounterSample{first.received + c.expected.received + 60, first.sent + c.expected.sent + 6}));
    }
}

TEST_F(InterfaceTotalsReads, CountersNearTheTopOfSixtyFourBitsKeepEveryReadGoing)
{
    constexpr std::uint64_t kTop = UINT64_MAX;
    // This is 2^63, one more than the signed total can hold, so sums are reduced below it.
    constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
    // The first total is the sum modulo 2^63.
    ASSERT_EQ(
        add({counted("eth0", kTop - 1000, kHalf), counted("eth1", 2000, 20)}), // 2^64 + 999 and 2^63 + 20
        (CounterSample{999, 20}));
    // eth0 wraps to 500 (a fall, so it adds nothing); eth1 moves on.
    EXPECT_EQ(add({counted("eth0", 500, kHalf + 30), counted("eth1", 2100, 25)}), (CounterSample{1099, 55}));
    // After its wrap eth0 is measured from 500, so it adds 300 and eth1 adds 100: 1099 becomes
    // 1499.
    EXPECT_EQ(add({counted("eth0", 800, kHalf + 40), counted("eth1", 2200, 30)}), (CounterSample{1499, 70}));
}

TEST_F(InterfaceTotalsReads, TheRunningTotalWrapsAtTwoToTheSixtyThreeInsteadOfFailing)
{
    // The value is 2^63 - 100, so 99 bytes more still fit and the hundredth wraps the total.
    constexpr std::int64_t kEdge = INT64_MAX - 99;
    ASSERT_EQ(add({counted("eth0", static_cast<std::uint64_t>(kEdge), 5)}), (CounterSample{kEdge, 5}));
    // 100 bytes more reach 2^63, which is 0 again; the estimator sees one falling total.
    EXPECT_EQ(add({counted("eth0", static_cast<std::uint64_t>(kEdge) + 100, 6)}), (CounterSample{0, 6}));
    // The interface's own counter did not fall, so its 250 bytes are added to the wrapped total of
    // 0.
    EXPECT_EQ(add({counted("eth0", static_cast<std::uint64_t>(kEdge) + 350, 7)}), (CounterSample{250, 7}));
}

// The outcome for one interface in a form that tests can compare and print, leaving out its raw
// counters and index.
struct Delta
{
    std::string name;
    bool continued;
    std::uint64_t received;
    std::uint64_t sent;

    friend bool operator==(const Delta&, const Delta&) = default;
    // GoogleTest finds this by argument lookup and uses it in failure messages, where "+" marks a
    // continued interface and "new" one that starts here.
    friend void PrintTo(const Delta& delta, std::ostream* os)
    {
        *os << delta.name << (delta.continued ? " +" : " new ") << delta.received << "/" << delta.sent;
    }
};

// Each read through the deltas, and what they say each interface moved.
std::vector<Delta> deltasOf(InterfaceDeltas& deltas, std::vector<InterfaceReading> readings)
{
    // A refused read and a read without interfaces both give an empty list, so callers cannot tell
    // them apart by the result.
    if (!deltas.update(readings))
        return {};
    std::vector<Delta> moved;
    for (const InterfaceReading& reading : readings)
        moved.push_back(
            {std::string(reading.name), reading.continued, reading.receivedDelta, reading.sentDelta});
    return moved;
}

TEST(InterfaceDeltas, EachInterfaceMovesFromTheLastReadOfTheSameNameAndIndex)
{
    InterfaceDeltas deltas;
    // With no earlier read to compare with, neither interface continues and both movements are
    // zero.
    EXPECT_EQ(deltasOf(deltas, {{"a", 100, 10, true, 1}, {"b", 5, 5, false, 2}}),
              (std::vector<Delta>{{"a", false, 0, 0}, {"b", false, 0, 0}}));
    // Listed in another order, with a new name and a counter that fell.
    EXPECT_EQ(deltasOf(deltas, {{"b", 7, 9, false, 2}, {"a", 150, 8, true, 1}, {"c", 1, 1, false, 3}}),
              (std::vector<Delta>{{"b", true, 2, 4}, {"a", true, 50, 0}, {"c", false, 0, 0}}));
    // Another interface under the name a; a name listed twice changes nothing.
    EXPECT_EQ(deltasOf(deltas, {{"a", 10, 10, true, 4}}), (std::vector<Delta>{{"a", false, 0, 0}}));
    EXPECT_EQ(deltasOf(deltas, {{"a", 20, 20, true, 4}, {"a", 30, 30, true, 4}}), std::vector<Delta>{});
    // Measured from 10 and 10, the last good read. Had the refused one been stored, both counters
    // would seem to have fallen and the movement would be zero.
    EXPECT_EQ(deltasOf(deltas, {{"a", 15, 12, true, 4}}), (std::vector<Delta>{{"a", true, 5, 2}}));
    // Gone for a read, a name starts again.
    EXPECT_EQ(deltasOf(deltas, {}), std::vector<Delta>{});
    // Name and index match an earlier read, but the comparison reaches back one good read and no
    // further, and that one was empty.
    EXPECT_EQ(deltasOf(deltas, {{"a", 16, 13, true, 4}}), (std::vector<Delta>{{"a", false, 0, 0}}));
}

} // namespace
} // namespace pellora
