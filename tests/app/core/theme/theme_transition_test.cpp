/*
 * Pins the moment at which a theme change switches brightness, with times passed in as plain
 * milliseconds so that no clock is needed. A change begun at 5000 reads light until 5099 and dark
 * from 5100, after which msUntilFlip gives -1.
 */
#include "app/core/theme/theme_transition.h"

#include <gtest/gtest.h>

namespace pellora {
namespace {

TEST(ThemeTransition, BrightnessFlipsAtTheMidpoint)
{
    ThemeTransition transition(Brightness::Light);
    transition.begin(Brightness::Dark, 5000);
    EXPECT_EQ(transition.brightnessAt(5000), Brightness::Light);
    EXPECT_EQ(transition.brightnessAt(5099), Brightness::Light);
    EXPECT_EQ(transition.msUntilFlip(5000), 100);
    EXPECT_EQ(transition.brightnessAt(5100), Brightness::Dark);
    EXPECT_EQ(transition.brightnessAt(5300), Brightness::Dark);
    EXPECT_EQ(transition.msUntilFlip(5100), -1);
}

TEST(ThemeTransition, ReversalBeforeTheFlipKeepsTheOldBrightness)
{
    ThemeTransition transition(Brightness::Light);
    transition.begin(Brightness::Dark, 0);
    // Turning back at 50 comes before the flip due at 100 and cancels it.
    transition.begin(Brightness::Light, 50);
    EXPECT_EQ(transition.brightnessAt(50), Brightness::Light);
    EXPECT_EQ(transition.brightnessAt(500), Brightness::Light);
    EXPECT_EQ(transition.msUntilFlip(60), -1);
}

} // namespace
} // namespace pellora
