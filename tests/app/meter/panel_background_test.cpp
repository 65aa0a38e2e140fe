/*
 * Checks a cache of rendered panel backgrounds in two ways. Two tests compare QImage cache keys:
 * an image that comes back with the same key was reused, and a new key means it was rendered
 * again. The parameterised test compares pixels instead, painting the same panel by hand and
 * expecting an identical image. Each test builds its own PanelBackground, so nothing kept by one
 * can reach another.
 */
#include "app/meter/panel_background.h"

#include "app/meter/meter_colours.h"

#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

#include <tuple>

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
    // Adds kKept - 1 further widths to the first one, which fills the cache exactly, so width 100
    // must still be there.
    for (std::size_t i = 1; i < PanelBackground::kKept; ++i)
        background.image(true, panelOfWidth(100 + static_cast<double>(i)), 1);
    EXPECT_EQ(background.image(true, panelOfWidth(100), 1).cacheKey(), first);
    // Used again just now, the first outlives the next newcomer; the least recently used one goes.
    const qint64 second = background.image(true, panelOfWidth(101), 1).cacheKey();
    background.image(true, panelOfWidth(100), 1);
    // Width 100 was used last and 101 just before it. These kKept - 1 newcomers leave room for one
    // old size, so 100 stays and 101 is pushed out.
    for (std::size_t i = 0; i < PanelBackground::kKept - 1; ++i)
        background.image(true, panelOfWidth(200 + static_cast<double>(i)), 1);
    EXPECT_EQ(background.image(true, panelOfWidth(100), 1).cacheKey(), first);
    EXPECT_NE(background.image(true, panelOfWidth(101), 1).cacheKey(), second);
}

} // namespace
} // namespace pellora

namespace pellora {
namespace {

using BackgroundCase = std::tuple<bool, double, double>;

class PanelBackgroundPixels : public ::testing::TestWithParam<BackgroundCase>
{
};

// The background is the panel's rounded fill and its border, painted in one pass as here.
TEST_P(PanelBackgroundPixels, AreTheRoundedFillAndBorder)
{
    const auto [dark, ratio, width] = GetParam();
    const Box panel{0, 0, width, 34.5};
    PanelBackground background;
    const QImage& image = background.image(dark, panel, ratio);

    QImage expected(image.size(), QImage::Format_ARGB32_Premultiplied);
    // Has to be set before painting starts: the painter then works in logical coordinates, and at
    // ratio 1.5 a width of 180 covers 270 device pixels.
    expected.setDevicePixelRatio(ratio);
    // A new QImage holds uninitialised memory, and the corners outside the rounded outline are not
    // painted over.
    expected.fill(Qt::transparent);
    {
        const PanelColours colours = panelColours(dark);
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF outer(panel.x, panel.y, panel.width, panel.height);
        QPainterPath outline;
        outline.addRoundedRect(outer, panel_metrics::kCornerRadius, panel_metrics::kCornerRadius);
        painter.fillPath(outline, QColor::fromRgba(colours.background));
        painter.setPen(QPen(QColor::fromRgba(colours.border), panel_metrics::kBorderWidth));
        painter.setBrush(Qt::NoBrush);
        // A stroke is centred on its path. Moving the path in by half the border width keeps the
        // border inside the panel, and the radius shrinks by the same half so the curves stay
        // concentric.
        const double half = panel_metrics::kBorderWidth / 2;
        painter.drawRoundedRect(outer.adjusted(half, half, -half, -half), panel_metrics::kCornerRadius - half,
                                panel_metrics::kCornerRadius - half);
    }
    EXPECT_EQ(image, expected);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PanelBackgroundPixels,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(1.0, 1.25, 1.5, 2.0),
                                            ::testing::Values(180.0, 203.37)),
                         [](const ::testing::TestParamInfo<BackgroundCase>& info) {
                             // Test names cannot contain dots, which rules out ratios such as
                             // 1.25. The index gives Case0 to Case15 for the 2 x 4 x 2
                             // combinations.
                             return "Case" + std::to_string(info.index);
                         });

} // namespace
} // namespace pellora
