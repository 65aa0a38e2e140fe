/*
 * Checks the arithmetic behind a data limit with tables of inputs and expected results: text to
 * bytes and back, settings read from three strings, usage counted in one or both directions, a
 * projection to the end of the cycle, and the fraction used. The functions under test get what
 * they need as arguments, the current time included, so no case waits on a clock. Sizes are powers
 * of 1024, and an absent limit or projection is std::nullopt, not zero.
 */
#include "app/core/history/data_limit.h"

#include <gtest/gtest.h>

namespace pellora::history {
namespace {

constexpr std::uint64_t kKB = std::uint64_t{1} << 10;
constexpr std::uint64_t kMB = std::uint64_t{1} << 20;
constexpr std::uint64_t kGB = std::uint64_t{1} << 30;
constexpr std::uint64_t kTB = std::uint64_t{1} << 40;
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
constexpr std::int64_t kHour = 3'600;
constexpr std::int64_t kDay = 86'400;

TEST(DataLimit, ParsesLimitText)
{
    // A point needs digits on both sides, and the result is rounded to the nearest byte. Zero
    // bytes or more than 64 bits give nullopt: 16777216 TB is 2^24 * 2^40 = 2^64, one past kMax.
    // Six decimals are read but seven are refused, although 0.0000001 GB would be about 107 bytes.
    const struct
    {
        const char* text;
        std::optional<std::uint64_t> bytes;
    } cases[] = {
        {"50 GB", 50 * kGB},
        {"500 MB", 500 * kMB},
        {"1.5 TB", 3 * kTB / 2},
        {"500mb", 500 * kMB},
        {"1.5TB", 3 * kTB / 2},
        {"  2 \t KB ", 2 * kKB},
        {"1 B", 1},
        {"0.5 KB", 512},
        {"0.1 GB", 107'374'182},    // 107374182.4 rounded
        {"0.000001 TB", 1'099'512}, // 1099511.627776 rounded
        {"16777215.999999 TB", 16'777'215 * kTB + 1'099'510'528'264},
        {"18446744073709551615 B", kMax},
        {"18446744073709551616 B", std::nullopt},
        {"16777216 TB", std::nullopt},
        {"99999999999999999999999 GB", std::nullopt},
        {"", std::nullopt},
        {"50", std::nullopt},
        {"GB", std::nullopt},
        {"-5 GB", std::nullopt},
        {"+5 GB", std::nullopt},
        {"0 GB", std::nullopt},
        {"0.4 B", std::nullopt},
        {"0.0000001 GB", std::nullopt},
        {"1. GB", std::nullopt},
        {".5 GB", std::nullopt},
        {"1,5 GB", std::nullopt},
        {"1e3 GB", std::nullopt},
        {"5 G", std::nullopt},
        {"5 GiB", std::nullopt},
        {"5 GB extra", std::nullopt},
        {"5 G B", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseLimit(c.text), c.bytes) << '"' << c.text << '"';
}

TEST(DataLimit, LimitTextReadsBackAsTheSameBytes)
{
    // The text must be exact, so the unit depends on the value: 1000001 / 1024 is 976.5634765625,
    // too many decimals for parseLimit, and stays in bytes. A quarter of a GB is 256 MB, not 0.25
    // GB.
    const struct
    {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {
        {50 * kGB, "50 GB"},
        {3 * kTB / 2, "1.5 TB"},
        {500 * kMB, "500 MB"},
        {1536 * kMB, "1.5 GB"},
        {5 * kGB / 4, "1.25 GB"},
        {kGB / 4, "256 MB"},
        {1, "1 B"},
        {1023, "1023 B"},
        {1'000'001, "1000001 B"},
        {kMax, "18446744073709551615 B"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(limitText(c.bytes), c.text) << c.bytes;
        EXPECT_EQ(parseLimit(limitText(c.bytes)), c.bytes) << c.bytes;
    }
}

TEST(DataLimit, EachSettingFallsBackOnItsOwn)
{
    // A bad day becomes BillingDay(), an unreadable limit no limit, and an unknown counting word
    // Total, while the other two settings keep what was given.
    const struct
    {
        const char* billingDay;
        const char* limit;
        const char* counts;
        BillingSettings expected;
    } cases[] = {
        {"15", "50 GB", "received", {*BillingDay::of(15), 50 * kGB, LimitCounting::Received}},
        {"31", "", "total", {*BillingDay::of(31), std::nullopt, LimitCounting::Total}},
        {"0", "50 GB", "received", {BillingDay(), 50 * kGB, LimitCounting::Received}},
        {"15", "fifty", "received", {*BillingDay::of(15), std::nullopt, LimitCounting::Received}},
        {"15", "50 GB", "sent", {*BillingDay::of(15), 50 * kGB, LimitCounting::Total}},
        {"", "", "", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseBillingSettings(c.billingDay, c.limit, c.counts), c.expected)
            << c.billingDay << " / " << c.limit << " / " << c.counts;
    }
    // Because an unknown word quietly turns into Total, a spelling changed on one side only would
    // lose Received without an error.
    EXPECT_EQ(parseLimitCounting(limitCountingText(LimitCounting::Received)), LimitCounting::Received);
    EXPECT_EQ(parseLimitCounting(limitCountingText(LimitCounting::Total)), LimitCounting::Total);
}

TEST(DataLimit, ReceivedOnlyCountingLeavesSentOut)
{
    const UsageTotals totals{30 * kGB, 10 * kGB, 1000};
    EXPECT_EQ(countedBytes(totals, LimitCounting::Total), 40 * kGB);
    EXPECT_EQ(countedBytes(totals, LimitCounting::Received), 30 * kGB);

    // Read at day 15 of 30, so each pace is twice the bytes counted.
    const UtcRange cycle{0, 30 * kDay};
    const BillingSettings receivedOnly{BillingDay(), 50 * kGB, LimitCounting::Received};
    EXPECT_EQ(cycleUsage(totals, receivedOnly, cycle, 15 * kDay), (CycleUsage{30 * kGB, 60 * kGB, 50 * kGB}));
    const BillingSettings total{BillingDay(), std::nullopt, LimitCounting::Total};
    EXPECT_EQ(cycleUsage(totals, total, cycle, 15 * kDay), (CycleUsage{40 * kGB, 80 * kGB, std::nullopt}));
}

TEST(DataLimit, PaceProjectsTheAverageSoFarOverTheCycle)
{
    const std::int64_t start = 1'772'323'200; // any first second
    const UtcRange cycle{start, start + 30 * kDay};
    // Pace is used * cycle length / time elapsed: 1 MB in the first of 720 hours gives 720 MB.
    // Half an hour is too short for a projection, a full hour is enough. After the end the elapsed
    // time stops at the cycle's length, so pace equals use, and a result too large for 64 bits
    // becomes kMax.
    const struct
    {
        const char* when;
        std::int64_t now;
        std::uint64_t used;
        std::optional<std::uint64_t> pace;
    } cases[] = {
        {"before the cycle", start - kDay, 0, std::nullopt},
        {"at its first second", start, 1 * kGB, std::nullopt},
        {"half an hour in", start + kHour / 2, 1 * kGB, std::nullopt},
        {"one hour in", start + kHour, 1 * kMB, 720 * kMB},
        {"noon of day 1", start + 12 * kHour, 1 * kGB, 60 * kGB},
        {"mid-cycle", start + 15 * kDay, 10 * kGB, 20 * kGB},
        {"at its end", start + 30 * kDay, 10 * kGB, 10 * kGB},
        {"after it", start + 40 * kDay, 10 * kGB, 10 * kGB},
        {"beyond 64 bits", start + kHour, kMax / 2, kMax},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pace(c.used, cycle, c.now), c.pace) << c.when;
}

TEST(DataLimit, FractionUsedPassesOneOverTheLimit)
{
    EXPECT_DOUBLE_EQ(fractionUsed(40 * kGB, 50 * kGB), 0.8);
    EXPECT_DOUBLE_EQ(fractionUsed(0, 50 * kGB), 0.0);
    // The fraction is not cut off at 1, so whoever draws it must expect more.
    EXPECT_DOUBLE_EQ(fractionUsed(75 * kGB, 50 * kGB), 1.5);
}

} // namespace
} // namespace pellora::history
