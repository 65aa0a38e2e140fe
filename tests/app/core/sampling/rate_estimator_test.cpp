#include "app/core/sampling/rate_estimator.h"

#include "app/parsers/counter_sample.h"

#include "tests/support/fake_clock.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace pellora {
namespace {

using testing::FakeClock;

// One sample fed after waiting afterMs, and what the estimator must publish for it. What became the
// baseline shows in the rates of the samples after it.
struct Step
{
    std::int64_t afterMs;
    CounterSample sample;
    std::optional<ThroughputRates> published;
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
    for (std::size_t i = 0; i < GetParam().steps.size(); ++i) {
        const Step& step = GetParam().steps[i];
        clock.advance(step.afterMs);
        const auto published = estimator.process(step.sample.received, step.sample.sent);
        ASSERT_EQ(published.has_value(), step.published.has_value()) << "step " << i;
        if (published) {
            EXPECT_DOUBLE_EQ(published->download, step.published->download) << "step " << i;
            EXPECT_DOUBLE_EQ(published->upload, step.published->upload) << "step " << i;
        }
    }
}

constexpr double kCeiling = 5368709120.0;

INSTANTIATE_TEST_SUITE_P(
    Table, RateEstimatorCases,
    ::testing::Values(
        EstimatorCase{
            "FirstSampleOnlySetsBaseline",
            {{1000, {1000, 2000}, std::nullopt}, {1000, {2024, 2048}, ThroughputRates{1024.0, 48.0}}}},
        // Taken as the baseline, the early sample would have the third rate measured from it over 1001 ms.
        EstimatorCase{"SampleBeforeFiveHundredMsAfterMountIsDropped",
                      {{499, {1000, 2000}, std::nullopt},
                       {1, {3000, 4000}, std::nullopt},
                       {1000, {4024, 4000}, ThroughputRates{1024.0, 0}}}},
        EstimatorCase{"SecondSampleIsUnsmoothedThenSmoothed",
                      {{1000, {1000, 2000}, std::nullopt},
                       {1000, {3048, 2000}, ThroughputRates{2048.0, 0}},
                       {1000, {4072, 2000}, ThroughputRates{2048 * 0.88 + 1024 * 0.12, 0}}}},
        EstimatorCase{"GateAt499DropsAndAt500Accepts",
                      {{1000, {1000, 1000}, std::nullopt},
                       {499, {2000, 2000}, std::nullopt},
                       {1, {2000, 2000}, ThroughputRates{2000.0, 2000.0}}}},
        EstimatorCase{"DroppedSampleKeepsTheStopwatchRunning",
                      {{1000, {1000, 1000}, std::nullopt},
                       {300, {5000, 5000}, std::nullopt},
                       {700, {2000, 1000}, ThroughputRates{1000.0, 0}}}},
        EstimatorCase{"ElapsedTimeIsTheBaseNotThePeriod",
                      {{1000, {1000, 1000}, std::nullopt}, {2500, {6000, 1000}, ThroughputRates{2000.0, 0}}}},
        EstimatorCase{"FallingTotalGivesZeroAndBecomesBaseline",
                      {{1000, {10000, 10000}, std::nullopt},
                       {1000, {500, 10100}, ThroughputRates{0, 100.0}},
                       {1000, {1524, 10100}, ThroughputRates{1024.0, 100 * 0.88}}}},
        EstimatorCase{"HugeDeltaIsClampedAndBecomesBaseline",
                      {{1000, {1, 1}, std::nullopt},
                       {1000, {1'000'000'000'001, 1}, ThroughputRates{kCeiling, 0}},
                       {1000, {1'000'000'001'025, 1}, ThroughputRates{kCeiling * 0.88 + 1024 * 0.12, 0}}}},
        EstimatorCase{"DeltaAcrossTheWholeInt64RangeIsClampedWithoutOverflow",
                      {{1000, {std::numeric_limits<std::int64_t>::min(), -1}, std::nullopt},
                       {1000, {std::numeric_limits<std::int64_t>::max(), -1}, ThroughputRates{kCeiling, 0}}}},
        // After (0, 0) the next sample only sets a baseline.
        EstimatorCase{"ZeroZeroIsFoldedInThenClearsTheBaseline",
                      {{1000, {1000, 1000}, std::nullopt},
                       {1000, {2000, 3000}, ThroughputRates{1000.0, 2000.0}},
                       {1000, {0, 0}, ThroughputRates{1000 * 0.88, 2000 * 0.88}},
                       {1000, {50, 60}, std::nullopt}}},
        // Smoothed values stay exactly 0 while every rate so far was 0, so the first non-zero rate after
        // a published 0 is taken unsmoothed, in each direction on its own.
        EstimatorCase{"RateAfterAPublishedZeroIsUnsmoothed",
                      {{1000, {1000, 1000}, std::nullopt},
                       {1000, {1000, 1000}, ThroughputRates{0, 0}},
                       {1000, {3048, 1000}, ThroughputRates{2048.0, 0}},
                       {1000, {4072, 1000}, ThroughputRates{2048 * 0.88 + 1024 * 0.12, 0}}}},
        EstimatorCase{"EachDirectionTakesItsFirstNonZeroRateUnsmoothed",
                      {{1000, {1000, 1000}, std::nullopt},
                       {1000, {1000, 2000}, ThroughputRates{0, 1000.0}},
                       {1000, {2000, 2000}, ThroughputRates{1000.0, 1000 * 0.88}}}},
        // A (0, 0) sample decays the smoothed values without clearing them, so after the new baseline
        // the next rate is smoothed again.
        EstimatorCase{
            "RateAfterZeroZeroAndANewBaselineIsSmoothed",
            {{1000, {1000, 1000}, std::nullopt},
             {1000, {2000, 3000}, ThroughputRates{1000.0, 2000.0}},
             {1000, {0, 0}, ThroughputRates{1000 * 0.88, 2000 * 0.88}},
             {1000, {50, 60}, std::nullopt},
             {1000, {1050, 60}, ThroughputRates{1000 * 0.88 * 0.88 + 1000 * 0.12, 2000 * 0.88 * 0.88}}}},
        EstimatorCase{
            "SourceReportingZeroZeroNeverYieldsARate",
            {{1000, {0, 0}, std::nullopt}, {1000, {0, 0}, std::nullopt}, {1000, {0, 0}, std::nullopt}}}),
    [](const ::testing::TestParamInfo<EstimatorCase>& info) { return info.param.name; });

TEST(RateEstimator, GateCountsOnlyWholeMillisecondsThatHavePassed)
{
    FakeClock clock;
    clock.advanceUs(900);
    RateEstimator estimator(clock);
    estimator.start();
    // 499.2 ms have passed, though the clock's millisecond count moved by 500: the sample is dropped,
    // the next one 0.8 ms later becomes the baseline, and the third is measured from it.
    clock.advanceUs(499'200);
    EXPECT_FALSE(estimator.process(5000, 5000));
    clock.advanceUs(800);
    EXPECT_FALSE(estimator.process(1000, 1000));
    clock.advance(1000);
    EXPECT_EQ(estimator.process(2024, 1000), (ThroughputRates{1024.0, 0}));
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
    std::optional<ThroughputRates> last = estimator.process(1001, 1000);
    ASSERT_EQ(last, (ThroughputRates{1.0, 0}));
    for (int i = 0; i < 7000; ++i) {
        clock.advance(1000);
        last = estimator.process(1001, 1000);
        ASSERT_TRUE(last);
    }
    EXPECT_GT(last->download, 0);
    EXPECT_LE(last->download, 4 * std::numeric_limits<double>::denorm_min());
    clock.advance(1000);
    const auto published = estimator.process(2025, 1000);
    ASSERT_TRUE(published);
    EXPECT_DOUBLE_EQ(published->download, 1024 * 0.12);
}

} // namespace
} // namespace pellora
