/*
 * Checks that a rate's number and its unit, produced by two separate functions, belong together
 * around each threshold.
 */
#include "app/core/meter/rate_format.h"

#include <gtest/gtest.h>

namespace pellora {
namespace {

struct FormatCase
{
    double value;
    const char* number;
    const char* unit;
};

class RateFormatCases : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(RateFormatCases, NumberAndUnitAgree)
{
    EXPECT_EQ(formatValue(GetParam().value), GetParam().number);
    EXPECT_EQ(unitFor(GetParam().value), GetParam().unit);
}

// Both choose the unit from the unrounded value, so 1023.96 reads 1024.0 B/s and not 1.0 KB/s.
// Beyond GB/s there is no larger unit, and the number simply grows.
INSTANTIATE_TEST_SUITE_P(
    Thresholds, RateFormatCases,
    ::testing::Values(FormatCase{0, "0.0", "B/s"}, FormatCase{512.44, "512.4", "B/s"},
                      FormatCase{1023.96, "1024.0", "B/s"}, FormatCase{1024, "1.0", "KB/s"},
                      FormatCase{1536, "1.5", "KB/s"}, FormatCase{1048575, "1024.0", "KB/s"},
                      FormatCase{1048576, "1.0", "MB/s"}, FormatCase{1073741823, "1024.0", "MB/s"},
                      FormatCase{1073741824, "1.0", "GB/s"}, FormatCase{5368709120.0, "5.0", "GB/s"},
                      FormatCase{123456789012345.0, "114978.1", "GB/s"}));

} // namespace
} // namespace pellora
