/*
 * Tests where the window opens: displayUnderPointer picks a display, and centredPosition places
 * the window in the middle of that display's visible area. The shared fixtures are two displays
 * side by side, the left one with 40 units less visible height than full height.
 */
#include "app/core/window/centring.h"

#include "tests/support/exact_geometry.h"

#include <gtest/gtest.h>

namespace pellora {
namespace {

using testing::Exactly;
using toolkit::Display;

// Takes the origin ahead of the sizes, whereas Display is filled with the full size first; mind
// the order when adding one.
Display display(std::string id, QPointF origin, QSizeF full, QSizeF visible)
{
    return {std::move(id), full, origin, visible, 1};
}

const Display kLeft = display("left", {0, 0}, {1920, 1080}, {1920, 1040});
const Display kRight = display("right", {1920, 0}, {1280, 1024}, {1280, 1024});
const QSizeF kWindow{420, 90};

struct CentringCase
{
    const char* name;
    QPointF pointer;
    const char* expectedDisplay;
    QPointF expectedPosition;
};

class CentringCases : public ::testing::TestWithParam<CentringCase>
{
};

TEST_P(CentringCases, OpensCentredOnTheDisplayUnderThePointer)
{
    const std::vector<Display> displays{kLeft, kRight};
    const Display& chosen = displayUnderPointer(displays, kLeft, GetParam().pointer);
    EXPECT_EQ(chosen.id, GetParam().expectedDisplay);
    EXPECT_THAT(centredPosition(kWindow, chosen), Exactly(GetParam().expectedPosition));
}

// On the left display x is (1920 - 420) / 2 = 750 and y is (1040 - 90) / 2 = 475; on the right x
// is 1920 + (1280 - 420) / 2 = 2350. Left and top edges belong to a display, right and bottom ones
// do not: x=1920 falls to the right display, and y=1024 lies below it, so the primary is used.
INSTANTIATE_TEST_SUITE_P(
    TwoDisplays, CentringCases,
    ::testing::Values(
        CentringCase{"PointerOnFirst", {100, 100}, "left", {750, 475}},
        CentringCase{"PointerOnSecond", {2500, 300}, "right", {2350, 467}},
        CentringCase{
            "PointerOnSharedEdgeCountsForTheDisplayThatBeginsThere", {1920, 10}, "right", {2350, 467}},
        CentringCase{"PointerJustLeftOfTheEdge", {1919.5, 10}, "left", {750, 475}},
        CentringCase{"PointerOutsideEveryDisplayUsesThePrimary", {-50, 5000}, "left", {750, 475}},
        CentringCase{"PointerBelowTheSecondDisplaysFullHeight", {2000, 1024}, "left", {750, 475}}),
    [](const ::testing::TestParamInfo<CentringCase>& info) { return info.param.name; });

TEST(Centring, DisplayWithoutVisibleAreaUsesOriginZeroAndItsFullSize)
{
    const Display bare{"bare", {1000, 800}, std::nullopt, std::nullopt, 1};
    const std::vector<Display> displays{bare};
    // The primary passed here is not in the list, so a wrong fallback would show. Comparing
    // addresses checks that the result refers to the list's own element and not to a copy.
    EXPECT_EQ(&displayUnderPointer(displays, kRight, {10, 10}), &displays[0]);
    EXPECT_THAT(centredPosition(kWindow, bare), Exactly(QPointF(290, 355)));
}

TEST(Centring, OddSizesKeepTheirHalves)
{
    const Display odd = display("odd", {-1281, 7}, {1281, 721}, {1281, 701});
    // The halves cancel out to (-851, 312). Rounding 640.5 before the subtraction would move the
    // window by half a unit.
    EXPECT_THAT(centredPosition({421, 91}, odd),
                Exactly(QPointF((-1281 + 640.5) - 210.5, 7 + (350.5 - 45.5))));
}

} // namespace
} // namespace pellora
