/*
 * Checks the reduction of a meter frame to what the screen can show, so that two frames compare
 * equal when they would paint the same pixels. The later tests cover the reverse question: given a
 * present and a target value, at which value does the picture next change. Those step functions
 * are checked against the same reduction, so the two must stay in agreement.
 */
#include "app/core/meter/visible_frame.h"

#include <gtest/gtest.h>

namespace pellora {
namespace {

MeterFrame frameWith(double dot, double fill)
{
    MeterFrame frame;
    // The fractional left edge makes device pixel rounding matter; with a width of 40, a fill of
    // 1/40 moves the edge by one logical pixel.
    frame.layout.wordmark[Readout::Download] = {100.25, 10, 40, 12};
    frame.readouts[Readout::Download].dotIntensity = dot;
    frame.readouts[Readout::Download].fill = fill;
    return frame;
}

TEST(VisibleFrame, ChangesOnlyWhenAPixelWould)
{
    const VisibleFrame base = visibleFrame(frameWith(0.2, 0.5), 1);
    // Less than one alpha step, or a fill edge moving within its device pixel, shows nothing new.
    EXPECT_EQ(visibleFrame(frameWith(0.2 + 0.001, 0.5), 1), base);
    // The edge moves from 120.25 to 120.45, and both round to 120.
    EXPECT_EQ(visibleFrame(frameWith(0.2, 0.5 + 0.2 / 40), 1), base);
    EXPECT_NE(visibleFrame(frameWith(0.2 + 1.0 / 255, 0.5), 1), base);
    EXPECT_NE(visibleFrame(frameWith(0.2, 0.5 + 1.0 / 40), 1), base);
    // At scale 2 the same fill step crosses a device pixel.
    EXPECT_NE(visibleFrame(frameWith(0.2, 0.5 + 0.6 / 40), 2), visibleFrame(frameWith(0.2, 0.5), 2));
}

TEST(VisibleFrame, GlowSwitchesAboveOneHalf)
{
    // Exactly one half does not glow; the comparison is strict.
    EXPECT_FALSE(visibleFrame(frameWith(0.5, 0), 1).readouts[Readout::Download].glow);
    EXPECT_TRUE(visibleFrame(frameWith(0.5000001, 0), 1).readouts[Readout::Download].glow);
}

TEST(VisibleFrame, FillEdgeSitsOnTheDevicePixelGrid)
{
    const QRectF box{100.25, 0, 40, 10};
    EXPECT_EQ(fillEdgeInDevicePixels(box, 0, 1), 100);
    EXPECT_EQ(fillEdgeInDevicePixels(box, 0.5, 1), 120);
    // The scale is applied before rounding: (100.25 + 40) * 2 = 280.5, which rounds up to 281.
    EXPECT_EQ(fillEdgeInDevicePixels(box, 1, 2), 281);
    EXPECT_EQ(fillEdgeInDevicePixels(box, 0.5, 1.5), 180);
}

} // namespace
} // namespace pellora

namespace pellora {
namespace {

TEST(VisibleFrame, NextDotStepIsWhereTheAlphaByteOrGlowChanges)
{
    const auto alpha = [](double intensity) {
        return visibleFrame(frameWith(intensity, 0), 1).readouts[Readout::Download].dotAlpha;
    };
    // Rising and falling pairs are both needed, since the next boundary lies on a different side
    // of the present value.
    for (const auto& [current, target] : {std::pair{0.2, 1.0}, {0.9, 0.2}, {0.0, 0.2}, {0.31, 0.3}}) {
        const auto step = nextDotStep(current, target);
        ASSERT_TRUE(step) << current << " -> " << target;
        // Just short of the step nothing changes; just past it the byte does.
        const double direction = target > current ? 1 : -1;
        // The step is the boundary itself, where rounding could go either way, so it is probed
        // 1e-9 to each side.
        EXPECT_EQ(alpha(*step - direction * 1e-9), alpha(current)) << current << " -> " << target;
        EXPECT_NE(alpha(*step + direction * 1e-9), alpha(current)) << current << " -> " << target;
    }
    // The glow switches on within the byte that holds 0.5.
    EXPECT_DOUBLE_EQ(*nextDotStep(0.4995, 1.0), 0.5);
    EXPECT_EQ(nextDotStep(0.2, 0.2), std::nullopt);
    // A change of 0.0005 is about an eighth of an alpha step, and the target comes before the next
    // boundary.
    EXPECT_EQ(nextDotStep(0.2, 0.2005), std::nullopt);
}

TEST(VisibleFrame, NextFillStepIsWhereTheEdgeCrossesADevicePixel)
{
    const QRectF box{100.25, 0, 40, 10};
    const auto edge = [&](double fill, double ratio) { return fillEdgeInDevicePixels(box, fill, ratio); };
    for (const double ratio : {1.0, 1.5, 2.0}) {
        // The short run from 0.3 to 0.35 still crosses a boundary at every ratio here: it moves
        // the edge by two logical pixels.
        for (const auto& [current, target] : {std::pair{0.0, 1.0}, {1.0, 0.0}, {0.3, 0.35}}) {
            const auto step = nextFillStep(box, current, target, ratio);
            ASSERT_TRUE(step) << current << " -> " << target << " at " << ratio;
            const double direction = target > current ? 1 : -1;
            EXPECT_EQ(edge(*step - direction * 1e-9, ratio), edge(current, ratio));
            EXPECT_NE(edge(*step + direction * 1e-9, ratio), edge(current, ratio));
        }
    }
    // The edge would stop at 120.45, before the boundary at 120.5.
    EXPECT_EQ(nextFillStep(box, 0.5, 0.5 + 0.2 / 40, 1), std::nullopt);
}

} // namespace
} // namespace pellora
