#include "app/meter/panel_background.h"

#include <gtest/gtest.h>

namespace pellora {
namespace {

Box panelOfWidth(double width)
{
    return {0, 0, width, 34};
}

// Texts that alternate between a few widths reuse the backgrounds already rendered for them.
TEST(PanelBackground, ReturningToASizeSeenBeforeRendersNothing)
{
    PanelBackground background;
    const qint64 narrow = background.image(true, panelOfWidth(180.5), 1).cacheKey();
    const qint64 wide = background.image(true, panelOfWidth(212.25), 1).cacheKey();
    EXPECT_NE(narrow, wide);
    EXPECT_EQ(background.image(true, panelOfWidth(180.5), 1).cacheKey(), narrow);
    EXPECT_EQ(background.image(true, panelOfWidth(212.25), 1).cacheKey(), wide);
    // The appearance and the scale are part of what a background is kept for.
    EXPECT_NE(background.image(false, panelOfWidth(180.5), 1).cacheKey(), narrow);
    EXPECT_NE(background.image(true, panelOfWidth(180.5), 2).cacheKey(), narrow);
}

TEST(PanelBackground, KeepsOnlyTheMostRecentlyUsedSizes)
{
    PanelBackground background;
    const qint64 first = background.image(true, panelOfWidth(100), 1).cacheKey();
    for (std::size_t i = 1; i < PanelBackground::kKept; ++i)
        background.image(true, panelOfWidth(100 + static_cast<double>(i)), 1);
    EXPECT_EQ(background.image(true, panelOfWidth(100), 1).cacheKey(), first);
    // Used again just now, the first outlives the next newcomer; the least recently used one goes.
    const qint64 second = background.image(true, panelOfWidth(101), 1).cacheKey();
    background.image(true, panelOfWidth(100), 1);
    for (std::size_t i = 0; i < PanelBackground::kKept - 1; ++i)
        background.image(true, panelOfWidth(200 + static_cast<double>(i)), 1);
    EXPECT_EQ(background.image(true, panelOfWidth(100), 1).cacheKey(), first);
    EXPECT_NE(background.image(true, panelOfWidth(101), 1).cacheKey(), second);
}

} // namespace
} // namespace pellora
