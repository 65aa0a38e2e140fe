#include "app/meter/visible_frame.h"

#include <gtest/gtest.h>

namespace pellora {
namespace {

MeterFrame frameWith(double dot, double fill)
{
    MeterFrame frame;
    frame.layout.wordmarkFirst = {100.25, 10, 40, 12};
    frame.download.dotIntensity = dot;
    frame.downloadFill = fill;
    return frame;
}

TEST(VisibleFrame, ChangesOnlyWhenAPixelWould)
{
    const VisibleFrame base = visibleFrame(frameWith(0.2, 0.5), 1);
    // Less than one alpha step, or a fill edge moving within its device pixel, shows nothing new.
    EXPECT_EQ(visibleFrame(frameWith(0.2 + 0.001, 0.5), 1), base);
    EXPECT_EQ(visibleFrame(frameWith(0.2, 0.5 + 0.2 / 40), 1), base);
    EXPECT_NE(visibleFrame(frameWith(0.2 + 1.0 / 255, 0.5), 1), base);
    EXPECT_NE(visibleFrame(frameWith(0.2, 0.5 + 1.0 / 40), 1), base);
    // At scale 2 the same fill step crosses a device pixel.
    EXPECT_NE(visibleFrame(frameWith(0.2, 0.5 + 0.6 / 40), 2), visibleFrame(frameWith(0.2, 0.5), 2));
}

TEST(VisibleFrame, GlowSwitchesAboveOneHalf)
{
    EXPECT_FALSE(visibleFrame(frameWith(0.5, 0), 1).downloadGlow);
    EXPECT_TRUE(visibleFrame(frameWith(0.5000001, 0), 1).downloadGlow);
}

TEST(VisibleFrame, FillEdgeSitsOnTheDevicePixelGrid)
{
    const Box box{100.25, 0, 40, 10};
    EXPECT_EQ(fillEdgeInDevicePixels(box, 0, 1), 100);
    EXPECT_EQ(fillEdgeInDevicePixels(box, 0.5, 1), 120);
    EXPECT_EQ(fillEdgeInDevicePixels(box, 1, 2), 281);
    EXPECT_EQ(fillEdgeInDevicePixels(box, 0.5, 1.5), 180);
}

} // namespace
} // namespace pellora
