#include "app/core/sampling/rate_estimator.h"

#include "tests/support/fake_clock.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace pellora {
namespace {

using testing::FakeClock;

// One sample fed after waiting afterMs, and what the estimator must do with it.
struct Step
{
    std::int64_t afterMs;
    CounterSample sample;
    std::optional<ThroughputRates> published;
    CounterSample baselineAfter;
};

struct EstimatorCase
{
    const char* name;
    std::vector<Step> steps;
};

class RateEstimatorCases : public ::testing::TestWithParam<EstimatorCase>
{
};

TEST_P(RateEstimatorCases, PublishesExpectedRates)
{
    FakeClock clock;
    RateEstimator estimator(clock);
    estimator.start();
    for (const Step& step : GetParam().steps) {
        clock.advance(step.afterMs);
        const auto published = estimator.process(step.sample.received, step.sample.sent);
        ASSERT_EQ(published.has_value(), step.published.has_value()) << "after " << step.afterMs << " ms";
        if (published) {
            EXPECT_DOUBLE_EQ(published->download, step.published->download);
            EXPECT_DOUBLE_EQ(published->upload, step.published->upload);
        }
        EXPECT_EQ(estimator.baseline(), step.baselineAfter);
    }
}

constexpr double kCeiling = 5368709120.0;

INSTANTIATE_TEST_SUITE_P(
    Table, RateEstimatorCases,
    ::testing::Values(
        EstimatorCase{"FirstSampleOnlySetsBaseline", {{1000, {1000, 2000}, std::nullopt, {1000, 2000}}}},
        EstimatorCase{
            "SampleBeforeFiveHundredMsAfterMountIsDropped",
            {{499, {1000, 2000}, std::nullopt, {0, 0}}, {1, {1000, 2000}, std::nullopt, {1000, 2000}}}},
        EstimatorCase{"SecondSampleIsUnsmoothedThenSmoothed",
                      {{1000, {1000, 2000}, std::nullopt, {1000, 2000}},
                       {1000, {3048, 2000}, ThroughputRates{2048.0, 0}, {3048, 2000}},
                       {1000, {4072, 2000}, ThroughputRates{2048 * 0.88 + 1024 * 0.12, 0}, {4072, 2000}}}},
        EstimatorCase{"GateAt499DropsAndAt500Accepts",
                      {{1000, {1000, 1000}, std::nullopt, {1000, 1000}},
                       {499, {2000, 2000}, std::nullopt, {1000, 1000}},
                       {1, {2000, 2000}, ThroughputRates{2000.0, 2000.0}, {2000, 2000}}}},
        EstimatorCase{"DroppedSampleKeepsTheStopwatchRunning",
                      {{1000, {1000, 1000}, std::nullopt, {1000, 1000}},
                       {300, {5000, 5000}, std::nullopt, {1000, 1000}},
                       {700, {2000, 1000}, ThroughputRates{1000.0, 0}, {2000, 1000}}}},
        EstimatorCase{"ElapsedTimeIsTheBaseNotThePeriod",
                      {{1000, {1000, 1000}, std::nullopt, {1000, 1000}},
                       {2500, {6000, 1000}, ThroughputRates{2000.0, 0}, {6000, 1000}}}},
        EstimatorCase{"FallingTotalGivesZeroAndBecomesBaseline",
                      {{1000, {10000, 10000}, std::nullopt, {10000, 10000}},
                       {1000, {500, 10100}, ThroughputRates{0, 100.0}, {500, 10100}}}},
        EstimatorCase{"HugeDeltaIsClamped",
                      {{1000, {1, 1}, std::nullopt, {1, 1}},
                       {1000, {1'000'000'000'001, 1}, ThroughputRates{kCeiling, 0}, {1'000'000'000'001, 1}}}},
        EstimatorCase{"DeltaAcrossTheWholeInt64RangeIsClampedWithoutOverflow",
                      {{1000,
                        {std::numeric_limits<std::int64_t>::min(), -1},
                        std::nullopt,
                        {std::numeric_limits<std::int64_t>::min(), -1}},
                       {1000,
                        {std::numeric_limits<std::int64_t>::max(), -1},
                        ThroughputRates{kCeiling, 0},
                        {std::numeric_limits<std::int64_t>::max(), -1}}}},
        EstimatorCase{"ZeroZeroIsFoldedInThenClearsTheBaseline",
                      {{1000, {1000, 1000}, std::nullopt, {1000, 1000}},
                       {1000, {2000, 3000}, ThroughputRates{1000.0, 2000.0}, {2000, 3000}},
                       {1000, {0, 0}, ThroughputRates{1000 * 0.88, 2000 * 0.88}, {0, 0}},
                       {1000, {50, 60}, std::nullopt, {50, 60}}}},
        // Smoothed values stay exactly 0 while every rate so far was 0, so the first non-zero rate after
        // a published 0 is taken unsmoothed, in each direction on its own.
        EstimatorCase{"RateAfterAPublishedZeroIsUnsmoothed",
                      {{1000, {1000, 1000}, std::nullopt, {1000, 1000}},
                       {1000, {1000, 1000}, ThroughputRates{0, 0}, {1000, 1000}},
                       {1000, {3048, 1000}, ThroughputRates{2048.0, 0}, {3048, 1000}},
                       {1000, {4072, 1000}, ThroughputRates{2048 * 0.88 + 1024 * 0.12, 0}, {4072, 1000}}}},
        EstimatorCase{"EachDirectionTakesItsFirstNonZeroRateUnsmoothed",
                      {{1000, {1000, 1000}, std::nullopt, {1000, 1000}},
                       {1000, {1000, 2000}, ThroughputRates{0, 1000.0}, {1000, 2000}},
                       {1000, {2000, 2000}, ThroughputRates{1000.0, 1000 * 0.88}, {2000, 2000}}}},
        // A (0, 0) sample decays the smoothed values without clearing them, so after the new baseline
        // the next rate is smoothed again.
        EstimatorCase{"RateAfterZeroZeroAndANewBaselineIsSmoothed",
                      {{1000, {1000, 1000}, std::nullopt, {1000, 1000}},
                       {1000, {2000, 3000}, ThroughputRates{1000.0, 2000.0}, {2000, 3000}},
                       {1000, {0, 0}, ThroughputRates{1000 * 0.88, 2000 * 0.88}, {0, 0}},
                       {1000, {50, 60}, std::nullopt, {50, 60}},
                       {1000,
                        {1050, 60},
                        ThroughputRates{1000 * 0.88 * 0.88 + 1000 * 0.12, 2000 * 0.88 * 0.88},
                        {1050, 60}}}},
        EstimatorCase{"SourceReportingZeroZeroNeverYieldsARate",
                      {{1000, {0, 0}, std::nullopt, {0, 0}},
                       {1000, {0, 0}, std::nullopt, {0, 0}},
                       {1000, {0, 0}, std::nullopt, {0, 0}}}}),
    [](const ::testing::TestParamInfo<EstimatorCase>& info) { return info.param.name; });

TEST(RateEstimator, GateCountsOnlyWholeMillisecondsThatHavePassed)
{
    FakeClock clock;
    clock.advanceUs(900);
    RateEstimator estimator(clock);
    estimator.start();
    // 499.2 ms have passed, though the clock's millisecond count moved by 500.
    clock.advanceUs(499'200);
    estimator.process(1000, 1000);
    EXPECT_EQ(estimator.baseline(), (CounterSample{0, 0}));
    clock.advanceUs(800);
    estimator.process(1000, 1000);
    EXPECT_EQ(estimator.baseline(), (CounterSample{1000, 1000}));
}

TEST(RateEstimator, DecayingValueSettlesOnTheSmallestSubnormalsAndNeverReachesZero)
{
    // Kept 0.88 of k times the smallest subnormal rounds back to k for k up to 4: the decay stops
    // there, so only rates that were all 0 leave a smoothed value of exactly 0.
    FakeClock clock;
    RateEstimator estimator(clock);
    estimator.start();
    clock.advance(1000);
    estimator.process(1000, 1000);
    clock.advance(1000);
    estimator.process(1001, 1000);
    ASSERT_EQ(estimator.smoothed(), (ThroughputRates{1.0, 0}));
    for (int i = 0; i < 7000; ++i) {
        clock.advance(1000);
        estimator.process(1001, 1000);
    }
    EXPECT_GT(estimator.smoothed().download, 0);
    EXPECT_LE(estimator.smoothed().download, 4 * std::numeric_limits<double>::denorm_min());
    clock.advance(1000);
    const auto published = estimator.process(2025, 1000);
    ASSERT_TRUE(published);
    EXPECT_DOUBLE_EQ(published->download, 1024 * 0.12);
}

} // namespace
} // namespace pellora
