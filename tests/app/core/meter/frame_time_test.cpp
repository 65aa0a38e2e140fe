/*
 * Checks how pending animation steps are gathered into one frame time: the earliest step sets the
 * frame, and steps just after it are merged by waiting for the last of them.
 */
#include "app/core/meter/frame_time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pellora {
namespace {

struct FrameTimeCase
{
    const char* name;
    std::vector<std::int64_t> stepsMs;
    std::optional<std::int64_t> frameMs;
};

class FrameTimeCases : public ::testing::TestWithParam<FrameTimeCase>
{
};

// Steps are absolute times on the same scale as this one.
constexpr std::int64_t kNowMs = 1000;

TEST_P(FrameTimeCases, IsTheFirstStepWithTheStepsJustAfterIt)
{
    EXPECT_EQ(nextFrameTime(GetParam().stepsMs, kNowMs), GetParam().frameMs);
}

// The earliest frame is 16 ms from now and the merge wait is 4 ms, inclusive. With steps at 1001,
// 1019 and 1021, the base is raised to 1016, 1019 falls within 1020 and becomes the frame, and
// 1021 is left out.
INSTANTIATE_TEST_SUITE_P(
    Table, FrameTimeCases,
    ::testing::Values(FrameTimeCase{"NoStepsNoFrame", {}, std::nullopt},
                      FrameTimeCase{"OneStep", {1040}, 1040},
                      FrameTimeCase{"TheFirstOfStepsFarApart", {1070, 1040, 1050}, 1040},
                      FrameTimeCase{"AStepJustAfterTheFirstSharesItsFrame", {1043, 1040}, 1043},
                      FrameTimeCase{"OnlyTheStepsWithinTheMergeWait", {1040, 1044, 1045}, 1044},
                      FrameTimeCase{"NoSoonerThanTheMinimumInterval", {1001, 1005}, 1016},
                      FrameTimeCase{"StepsJustAfterTheMinimumIntervalShareIt", {1001, 1019, 1021}, 1019}),
    [](const ::testing::TestParamInfo<FrameTimeCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace pellora
