/*
 * Pins the arithmetic that turns an opacity into the top byte of an ARGB colour, and the exact
 * colours of the dark and light panels. The palette values are compared as whole 32-bit words, so
 * a change in alpha or in colour fails alike.
 */
#include "app/core/meter/argb.h"
#include "app/core/meter/meter_colours.h"

#include <gtest/gtest.h>

namespace pellora {
namespace {

TEST(Argb, OpacityRoundsHalfAwayFromZero)
{
    // The alpha is opacity times 255, rounded: 0.5 gives 127.5 and so 128 (0x80), while 0.15 gives
    // 38.25 and so 38 (0x26). Opacities outside 0 to 1 are clamped.
    const std::pair<double, Argb> table[] = {{0.9, 0xE6}, {0.8, 0xCC},  {0.5, 0x80}, {0.4, 0x66},
                                             {0.2, 0x33}, {0.15, 0x26}, {0.1, 0x1A}, {0.0, 0x00},
                                             {1.0, 0xFF}, {-0.5, 0x00}, {1.5, 0xFF}};
    for (const auto& [opacity, alpha] : table) {
        EXPECT_EQ(withOpacity(0xFF123456, opacity), (alpha << 24) | 0x123456u) << "opacity " << opacity;
    }
}

TEST(MeterColours, FollowTheAppearance)
{
    const PanelColours dark = panelColours(true);
    const PanelColours light = panelColours(false);
    EXPECT_EQ(dark.background, 0xE60A0E1Au);
    EXPECT_EQ(dark.border, 0x801E2538u);
    EXPECT_EQ(dark.divider, 0x1AFFFFFFu);
    EXPECT_EQ(dark.number, 0xFFFFFFFFu);
    EXPECT_EQ(dark.unit, 0x66FFFFFFu);
    EXPECT_EQ(dark.wordmarkEmpty, 0x26FFFFFFu);
    EXPECT_EQ(light.background, 0xCCFFFFFFu);
    EXPECT_EQ(light.border, 0x1A000000u);
    EXPECT_EQ(light.divider, 0x1A000000u);
    EXPECT_EQ(light.number, 0xDD000000u);
    EXPECT_EQ(light.unit, 0x80000000u);
    EXPECT_EQ(light.wordmarkEmpty, 0x33000000u);
}

} // namespace
} // namespace pellora
