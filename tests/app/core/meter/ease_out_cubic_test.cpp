/*
 * Checks the easing curve against known points, then the animation that applies it between a start
 * value and a target. The animation holds no clock: callers pass the time in milliseconds to
 * retarget, valueAt and isRunningAt, so these tests choose instants freely. The curve's reference
 * values reappear as expected animation values, which ties the two together.
 */
#include "app/core/meter/ease_out_cubic.h"
#include "app/core/meter/implicit_animation.h"

#include <gtest/gtest.h>

namespace pellora {
namespace {

TEST(EaseOutCubic, EndpointsAndReferenceValues)
{
    EXPECT_EQ(easeOutCubic(0), 0.0);
    EXPECT_EQ(easeOutCubic(1), 1.0);
    // Progress outside 0 to 1 is clamped to the endpoints, so a late or early time cannot push a
    // value past its target.
    EXPECT_EQ(easeOutCubic(-0.5), 0.0);
    EXPECT_EQ(easeOutCubic(2), 1.0);
    // Reference values of the Bezier (0.215, 0.61), (0.355, 1.0), solved independently.
    const std::pair<double, double> reference[] = {{0.1, 0.27568687220568777},
                                                   {0.25, 0.6003000532022033},
                                                   {0.5, 0.8750941162570911},
                                                   {0.75, 0.9760240238042921},
                                                   {0.9, 0.9966265375686609}};
    for (const auto& [x, y] : reference)
        EXPECT_NEAR(easeOutCubic(x), y, 1e-9) << "x = " << x;
}

TEST(EaseOutCubic, RisesMonotonicallyWithoutOvershoot)
{
    double previous = 0;
    for (int i = 1; i <= 1000; ++i) {
        const double y = easeOutCubic(i / 1000.0);
        EXPECT_GE(y, previous) << "x = " << i / 1000.0;
        EXPECT_LE(y, 1.0);
        previous = y;
    }
}

TEST(EaseOutCubic, InverseFindsWhereTheCurveReachesAProgress)
{
    for (int i = 0; i <= 100; ++i) {
        const double y = i / 100.0;
        EXPECT_NEAR(easeOutCubic(easeOutCubicInverse(y)), y, 1e-9) << "y = " << y;
    }
    EXPECT_NEAR(easeOutCubicInverse(0.8750941162570911), 0.5, 1e-9);
}

TEST(ImplicitAnimation, StartsFromInitialValueAndEasesToTarget)
{
    ImplicitAnimation animation(0, 800);
    animation.retarget(1.0, 1000);
    EXPECT_EQ(animation.valueAt(1000), 0.0);
    // 400 of 800 ms is x = 0.5 on the curve, hence its reference value for one half.
    EXPECT_NEAR(animation.valueAt(1400), 0.8750941162570911, 1e-9);
    EXPECT_TRUE(animation.isRunningAt(1799));
    EXPECT_EQ(animation.valueAt(1800), 1.0);
    // The end instant, 1000 + 800, already counts as finished.
    EXPECT_FALSE(animation.isRunningAt(1800));
}

TEST(ImplicitAnimation, SameTargetLeavesARunningAnimationUndisturbed)
{
    ImplicitAnimation animation(0, 800);
    animation.retarget(1.0, 1000);
    const double midway = animation.valueAt(1200);
    // Had this restarted the run, it would end at 2000 and the value at 1800 would still be short
    // of 1.
    animation.retarget(1.0, 1200);
    EXPECT_EQ(animation.valueAt(1200), midway);
    EXPECT_EQ(animation.valueAt(1800), 1.0);
}

TEST(ImplicitAnimation, NewTargetRestartsFromThePresentValueForTheFullDuration)
{
    ImplicitAnimation animation(0, 1200);
    animation.retarget(1.0, 0);
    const double present = animation.valueAt(600);
    // The new run starts at the value already reached, about 0.875, so nothing jumps. It ends at
    // 600 + 1200 = 1800.
    animation.retarget(0.0, 600);
    EXPECT_EQ(animation.valueAt(600), present);
    EXPECT_TRUE(animation.isRunningAt(1799));
    EXPECT_GT(animation.valueAt(1200), 0.0);
    EXPECT_EQ(animation.valueAt(1800), 0.0);
}

TEST(ImplicitAnimation, DrainsFastAtFirstAndSlowerTowardTheEnd)
{
    ImplicitAnimation animation(1.0, 1200);
    animation.retarget(0.0, 0);
    // By the reference values the first quarter drops about 0.600 and the last about 0.024, some
    // 25 times less.
    const double firstQuarterDrop = 1.0 - animation.valueAt(300);
    const double lastQuarterDrop = animation.valueAt(900) - animation.valueAt(1200);
    EXPECT_GT(firstQuarterDrop, 10 * lastQuarterDrop);
}

TEST(ImplicitAnimation, TimeReachingInvertsTheCurve)
{
    ImplicitAnimation animation(0.2, 800);
    animation.retarget(1.0, 1000);
    // The result is a whole millisecond, the first at which the value has been reached, so one
    // millisecond earlier must still fall short.
    for (const double value : {0.25, 0.5, 0.9, 1.0}) {
        const auto at = animation.timeReaching(value);
        ASSERT_TRUE(at) << value;
        EXPECT_GE(animation.valueAt(*at), value);
        EXPECT_LT(animation.valueAt(*at - 1), value);
    }
    // 0.1 lies behind the start of 0.2 and 1.1 beyond the target, so neither is reached.
    EXPECT_EQ(animation.timeReaching(0.1), std::nullopt);
    EXPECT_EQ(animation.timeReaching(1.1), std::nullopt);

    ImplicitAnimation falling(1.0, 1200);
    falling.retarget(0.0, 0);
    const auto half = falling.timeReaching(0.5);
    ASSERT_TRUE(half);
    // For a falling run, reaching a value means being at or below it, so the comparisons turn
    // round.
    EXPECT_LE(falling.valueAt(*half), 0.5);
    EXPECT_GT(falling.valueAt(*half - 1), 0.5);
}

} // namespace
} // namespace pellora
