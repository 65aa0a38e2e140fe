/*
 * Checks the rules that turn raw interface byte counters into traffic: growth between two
 * readings, a limit for implausible growth, and the catch-up from counters saved earlier.
 * catchUpSpans compares the saved boot id with the present one: within the same boot it counts
 * growth since the save, after a reboot it counts the present values whole. The last test covers
 * readBootId, which reads such an id from a file.
 */
#include "app/core/history/boot_id.h"
#include "app/core/history/counter_rules.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace pellora::history {
namespace {

struct GrowthCase
{
    std::uint64_t previous;
    std::uint64_t current;
    std::uint64_t growth;
};

class CounterGrowthCases : public ::testing::TestWithParam<GrowthCase>
{
};

TEST_P(CounterGrowthCases, AFallIsAResetNeverAWrap)
{
    EXPECT_EQ(counterGrowth(GetParam().previous, GetParam().current), GetParam().growth);
}

// A counter that falls has restarted, so its present value is all the growth known. For
// 4,294,967,000 to 200 that is 200, where a 32-bit wrap would give 496. The last case lies above
// the signed 64-bit range, so the arithmetic must stay unsigned.
INSTANTIATE_TEST_SUITE_P(
    Table, CounterGrowthCases,
    ::testing::Values(GrowthCase{100, 100, 0}, GrowthCase{100, 350, 250},
                      // A 32-bit counter near its top that falls is not taken for a wrap.
                      GrowthCase{4'294'967'000, 200, 200}, GrowthCase{5000, 0, 0},
                      GrowthCase{0, 18'000'000'000'000'000'000ull, 18'000'000'000'000'000'000ull}));

struct LinkCase
{
    std::uint64_t delta;
    double seconds;
    // In megabits per second. Both no value and a negative one mean an unknown speed, for which
    // the fixed limit of 5 * 2^30 bytes a second applies.
    std::optional<double> megabits;
    bool exceeds;
};

class ExceedsLinkCases : public ::testing::TestWithParam<LinkCase>
{
};

TEST_P(ExceedsLinkCases, OneAndAHalfTimesTheSpeedElseFiveGibibytesASecond)
{
    // The limit grows with the elapsed time and reaching it exactly is allowed: 375,000,000 bytes
    // pass over two seconds. With zero seconds the limit is zero, so a single byte exceeds it and
    // no bytes do not.
    EXPECT_EQ(exceedsLink(GetParam().delta, GetParam().seconds, GetParam().megabits), GetParam().exceeds);
}

// 1000 Mbit/s carries 125,000,000 B/s; 1.5 times that is 187,500,000 B/s.
INSTANTIATE_TEST_SUITE_P(Table, ExceedsLinkCases,
                         ::testing::Values(LinkCase{187'500'000, 1.0, 1000.0, false},
                                           LinkCase{187'500'001, 1.0, 1000.0, true},
                                           LinkCase{375'000'000, 2.0, 1000.0, false},
                                           LinkCase{5'368'709'120, 1.0, std::nullopt, false},
                                           LinkCase{5'368'709'121, 1.0, std::nullopt, true},
                                           // An unknown speed (sysfs gives -1 for a link that is down).
                                           LinkCase{5'368'709'120, 1.0, -1.0, false},
                                           LinkCase{1, 0.0, 1000.0, true}, LinkCase{0, 0.0, 1000.0, false}));

TEST(IsPermanentAddress, OnlyTypeZeroIdentifiesTheInterface)
{
    // The text is compared, not read as a number: one line end may follow, but "00" is refused.
    EXPECT_TRUE(isPermanentAddress("0\n"));
    EXPECT_TRUE(isPermanentAddress("0"));
    for (const char* other : {"1\n", "2\n", "3\n", "", "00\n", "x"})
        EXPECT_FALSE(isPermanentAddress(other)) << other;
}

// The key is the hardware address where there is one, otherwise the name, so kWired is known by
// its address and kUsb as "usb0".
const InterfaceIdentity kWired{"eth0", "00:11:22:33:44:55"};
const InterfaceIdentity kWireless{"wlan0", ""};
const InterfaceIdentity kUsb{"usb0", ""};

SavedCounters saved(const char* bootId)
{
    // Saved at second 1000; each entry holds received, then sent bytes. The tests below measure
    // growth from these numbers.
    return {bootId, 1000, {{kWired, 10'000, 2000}, {kWireless, 500, 50}}};
}

TEST(CatchUpSpans, SameBootCountsEachCountersGrowthSinceTheSave)
{
    const std::vector<CounterReading> now = {{kWired, 13'000, 2500}, {kWireless, 500, 50}};
    const auto spans = catchUpSpans(saved("boot-a"), "boot-a", now, 4600);
    ASSERT_EQ(spans.size(), 1u) << "an interface that did not move has no span";
    EXPECT_EQ(spans[0].key, kWired.key());
    EXPECT_EQ(spans[0].startUtc, 1000);
    EXPECT_EQ(spans[0].endUtc, 4600);
    EXPECT_EQ(spans[0].received, 3000u);
    EXPECT_EQ(spans[0].sent, 500u);
}

TEST(CatchUpSpans, SameBootAResetCounterCountsItsValue)
{
    // The two directions are judged separately: 700 is below the saved 10,000 and counts whole,
    // while 2100 gives 2100 - 2000.
    const std::vector<CounterReading> now = {{kWired, 700, 2100}};
    const auto spans = catchUpSpans(saved("boot-a"), "boot-a", now, 2000);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].received, 700u) << "received fell: reset";
    EXPECT_EQ(spans[0].sent, 100u) << "sent rose: its growth";
}

TEST(CatchUpSpans, AfterARebootTheCountersAreTheTrafficSinceTheBoot)
{
    // wlan0 is gone, usb0 is new: after a reboot its counters count too.
    const std::vector<CounterReading> now = {{kWired, 300, 30}, {kUsb, 40, 4}};
    const auto spans = catchUpSpans(saved("boot-a"), "boot-b", now, 9000);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0].key, "00:11:22:33:44:55");
    EXPECT_EQ(spans[0].received, 300u);
    EXPECT_EQ(spans[0].sent, 30u);
    EXPECT_EQ(spans[1].key, "usb0");
    EXPECT_EQ(spans[1].received, 40u);
    EXPECT_EQ(spans[1].sent, 4u);
}

TEST(CatchUpSpans, SameBootAnInterfaceNotSavedAndOneGoneAddNothing)
{
    // Without a saved value there is no telling how much of usb0's count came before the save, so
    // within one boot it is left out. After a reboot the same reading would count in full.
    const std::vector<CounterReading> now = {{kUsb, 123'456, 789}};
    EXPECT_TRUE(catchUpSpans(saved("boot-a"), "boot-a", now, 2000).empty());
}

TEST(CatchUpSpans, NothingSavedNothingCaughtUp)
{
    const std::vector<CounterReading> now = {{kWired, 13'000, 2500}};
    EXPECT_TRUE(catchUpSpans(std::nullopt, "boot-a", now, 2000).empty());
    // Saved when history stopped being kept: neither this boot nor a later one catches up.
    EXPECT_TRUE(catchUpSpans(SavedCounters{"", 1000, {}}, "boot-a", now, 2000).empty());
}

TEST(CatchUpSpans, AClockBeforeTheSaveGivesAnEmptySpanAtTheSave)
{
    // The present time, 400, is earlier than the save at 1000. The end is held at the start so
    // that the span never runs backwards, and the 1000 bytes received are still kept.
    const std::vector<CounterReading> now = {{kWired, 11'000, 2000}};
    const auto spans = catchUpSpans(saved("boot-a"), "boot-a", now, 400);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].startUtc, 1000);
    EXPECT_EQ(spans[0].endUtc, 1000);
    EXPECT_EQ(spans[0].received, 1000u);
}

TEST(ReadBootId, TheFilesLineOrNothing)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("boot_id"));
    EXPECT_EQ(readBootId(path), "") << "no file";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("6e2b4c3a-1f0d-4d8e-9a7b-2c5f8e1d0a93\n");
    // Closing flushes the buffered line to disk; readBootId opens the path by itself and could
    // otherwise find an empty file.
    file.close();
    EXPECT_EQ(readBootId(path), "6e2b4c3a-1f0d-4d8e-9a7b-2c5f8e1d0a93");
    // Only Linux has this file, so elsewhere the check is skipped. A size of 36 is a UUID's 32
    // digits and 4 hyphens, which also shows that the line end was removed.
    if (QFile::exists(QStringLiteral("/proc/sys/kernel/random/boot_id"))) {
        EXPECT_EQ(readBootId().size(), 36u);
    }
}

} // namespace
} // namespace pellora::history
