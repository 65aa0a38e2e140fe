/*
 * Checks the text for one graph sample: its time span in a given zone, then its down and up
 * figures, or the words for a gap. A table of spans runs through spanText, and the later tests
 * pass whole samples to sampleText. Times are UTC seconds, and a whole day ends at the next
 * midnight.
 */
#include "app/core/graph/sample_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace pellora::graph {
namespace {

// 2026-12-19 14:00 UTC.
constexpr std::int64_t kAfternoon = 1'797'688'800;
constexpr std::int64_t kMinute = 60;
constexpr std::int64_t kDay = 86'400;
// 2026-12-01 00:00 UTC.
constexpr std::int64_t kDecember = kAfternoon - 18 * kDay - 14 * 3600;

struct SpanCase
{
    const char* name;
    std::int64_t fromUtc;
    std::int64_t untilUtc;
    int offsetSeconds;
    const char* text;
};

// GoogleTest finds this by argument-dependent lookup, so a failed case prints its name instead of
// the struct's raw bytes.
void PrintTo(const SpanCase& c, std::ostream* out)
{
    *out << c.name;
}

class SpanText : public ::testing::TestWithParam<SpanCase>
{
};

TEST_P(SpanText, NamesTheLocalStretch)
{
    const SpanCase& c = GetParam();
    EXPECT_EQ(spanText(c.fromUtc, c.untilUtc, QTimeZone(c.offsetSeconds)), c.text);
}

// A span that is exactly one local day or month shrinks to that date. LocalDay runs from 23:00 to
// 23:00 UTC, which is midnight to midnight at an offset of 3600. The names become part of the test
// names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Stretches, SpanText,
    ::testing::Values(
        SpanCase{"Minute", kAfternoon + 5 * kMinute, kAfternoon + 6 * kMinute, 0, "14:05–14:06"},
        SpanCase{"MinuteInAnotherZone", kAfternoon, kAfternoon + kMinute, 5 * 3600 + 45 * 60, "19:45–19:46"},
        SpanCase{"Second", kAfternoon + 3, kAfternoon + 4, 0, "14:00:03–14:00:04"},
        SpanCase{"ToMidnight", kAfternoon + 10 * 3600 - kMinute, kAfternoon + 10 * 3600, 0, "23:59–00:00"},
        SpanCase{"Day", kAfternoon - 14 * 3600, kAfternoon + 10 * 3600, 0, "19 Dec 2026"},
        SpanCase{"LocalDay", kAfternoon - 14 * 3600 - 3600, kAfternoon + 9 * 3600, 3600, "19 Dec 2026"},
        SpanCase{"Month", kDecember, kDecember + 31 * kDay, 0, "Dec 2026"},
        SpanCase{"AcrossDays", kAfternoon + 9 * 3600, kAfternoon + 11 * 3600, 0,
                 "19 Dec 23:00–20 Dec 01:00"}),
    [](const ::testing::TestParamInfo<SpanCase>& info) { return std::string(info.param.name); });

TEST(SampleText, GivesFiguresInTheReadoutsUnits)
{
    // 1.2 * 1048576 reads as 1.2 MB, so units step by 1024. The rate text keeps the same figure
    // for a whole minute: it is not divided by 60.
    const GraphSample minute{kAfternoon + 5 * kMinute, kAfternoon + 6 * kMinute, 1.2 * 1048576, 80 * 1024,
                             false};
    EXPECT_EQ(sampleText(minute, SeriesKind::amount, QTimeZone::utc()), "14:05–14:06 ↓ 1.2 MB ↑ 80.0 KB");
    EXPECT_EQ(sampleText(minute, SeriesKind::rate, QTimeZone::utc()), "14:05–14:06 ↓ 1.2 MB/s ↑ 80.0 KB/s");
    const GraphSample quiet{kAfternoon, kAfternoon + 1, 0, 512, false};
    EXPECT_EQ(sampleText(quiet, SeriesKind::rate, QTimeZone::utc()),
              "14:00:00–14:00:01 ↓ 0.0 B/s ↑ 512.0 B/s");
}

TEST(SampleText, SaysAGapWasNotMeasured)
{
    const GraphSample gap{kAfternoon, kAfternoon + kMinute, 0, 0, true};
    EXPECT_EQ(sampleText(gap, SeriesKind::amount, QTimeZone::utc()), "14:00–14:01 not measured");
}

} // namespace
} // namespace pellora::graph
