/*
 * Checks that fitsOnADisplay accepts a 420 by 90 rectangle when one display's visible area holds
 * all of it and refuses it otherwise. A table of top-left corners runs against two fixed displays;
 * two plain tests vary the display list instead, dropping a display, leaving out its visible area
 * or passing no display.
 */
#include "app/core/window/placement.h"

#include <gtest/gtest.h>

namespace pellora {
namespace {

// Two displays side by side; the first keeps a 40-pixel panel at its bottom out of its visible area.
const std::vector<toolkit::Display> kDisplays{
    {"first", {1920, 1080}, QPointF(0, 0), QSizeF(1920, 1040), 1},
    {"second", {1280, 1024}, QPointF(1920, 0), QSizeF(1280, 1024), 1}};

struct FitCase
{
    const char* name;
    QPointF topLeft;
    bool fits;
};

class FitsOnADisplay : public ::testing::TestWithParam<FitCase>
{
};

TEST_P(FitsOnADisplay, OnlyWhenTheWholeAreaIsInOneVisibleArea)
{
    EXPECT_EQ(fitsOnADisplay(QRectF(GetParam().topLeft, QSizeF(420, 90)), kDisplays), GetParam().fits);
}

// The cases sit on both sides of an edge. With the visible bottom at 1040, a top of 950 ends
// exactly there and fits, while 951 ends at 1041 and does not. InsideTheSecond ends at 3200 and
// 1024, the second display's far corner.
INSTANTIATE_TEST_SUITE_P(Cases, FitsOnADisplay,
                         ::testing::Values(FitCase{"InsideTheFirst", {100, 100}, true},
                                           FitCase{"TopLeftCorner", {0, 0}, true},
                                           FitCase{"AgainstTheVisibleBottom", {0, 1040 - 90}, true},
                                           FitCase{"OverThePanelAtTheBottom", {0, 1040 - 89}, false},
                                           FitCase{"InsideTheSecond", {1920 + 860, 934}, true},
                                           FitCase{"AcrossTheTwo", {1920 - 200, 100}, false},
                                           FitCase{"LeftOfEverything", {-1, 100}, false},
                                           FitCase{"WhereADisplayWasOnceAbove", {100, -500}, false},
                                           FitCase{"BeyondTheSecond", {3200 - 419, 0}, false}),
                         [](const ::testing::TestParamInfo<FitCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(FitsOnADisplay, NotOnceItsDisplayIsSwitchedOff)
{
    const QRectF onTheSecond(1920 + 100, 100, 420, 90);
    EXPECT_TRUE(fitsOnADisplay(onTheSecond, kDisplays));
    EXPECT_FALSE(fitsOnADisplay(onTheSecond, {kDisplays.front()}));
}

TEST(FitsOnADisplay, ADisplayWithoutAVisibleAreaCountsWhole)
{
    // 380 + 420 = 800 and 510 + 90 = 600, so the first rectangle just touches the far corner and
    // one pixel more fails.
    const std::vector<toolkit::Display> bare{{"bare", {800, 600}, std::nullopt, std::nullopt, 1}};
    EXPECT_TRUE(fitsOnADisplay(QRectF(380, 510, 420, 90), bare));
    EXPECT_FALSE(fitsOnADisplay(QRectF(381, 510, 420, 90), bare));
    EXPECT_FALSE(fitsOnADisplay(QRectF(0, 0, 420, 90), {}));
}

} // namespace
} // namespace pellora
