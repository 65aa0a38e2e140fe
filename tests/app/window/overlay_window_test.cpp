/*
 * Checks where prepareToShow places the overlay window, using a fake window facility and fake
 * displays. Placed runs the whole preparation in its constructor, and the tests then inspect the
 * position and calls that the facility recorded. A remembered position is used only if the window
 * fits on one display; otherwise it is centred.
 */
#include "app/window/overlay_window.h"

#include "tests/support/exact_geometry.h"
#include "tests/support/fake_window_facility.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

namespace pellora {
namespace {

using testing::Exactly;
using testing::FakeDisplayService;
using testing::FakeWindowFacility;

// Where the window ends up when prepared with remembered as the place it was last left.
struct Placed
{
    FakeWindowFacility facility;
    FakeDisplayService displays;

    explicit Placed(std::optional<QPointF> remembered)
    {
        OverlayWindowOptions options;
        options.rememberedTopLeft = remembered;
        // Waits for the task to finish, so a constructed Placed already holds the final state.
        QCoro::waitFor(prepareToShow(facility, displays, options, {}));
    }
};

// Centred in the second display's visible area, where the fake's pointer is.
const QPointF kCentred{1920 + 640 - 210, 512 - 45};

struct PlacementCase
{
    const char* name;
    std::optional<QPointF> remembered;
    QPointF placed;
};

class RememberedPosition : public ::testing::TestWithParam<PlacementCase>
{
};

TEST_P(RememberedPosition, IsUsedOnlyWhereTheWholeWindowIsOnADisplay)
{
    const Placed placed(GetParam().remembered);
    EXPECT_THAT(placed.facility.position, Exactly(GetParam().placed));
}

// kCentred works out to (2350, 467). AcrossTheTwo starts at x 1800, only 120 short of the second
// display at 1920, so neither display holds the whole window and it is centred.
INSTANTIATE_TEST_SUITE_P(
    Cases, RememberedPosition,
    ::testing::Values(PlacementCase{"None", std::nullopt, kCentred},
                      PlacementCase{"OnTheFirstDisplay", QPointF(100, 200), QPointF(100, 200)},
                      PlacementCase{"OnTheSecondDisplay", QPointF(2500, 900), QPointF(2500, 900)},
                      // A third display, unplugged since.
                      PlacementCase{"OnADisplayGone", QPointF(3500, 100), kCentred},
                      PlacementCase{"PartlyOffTheFirst", QPointF(100, 1000), kCentred},
                      PlacementCase{"AcrossTheTwo", QPointF(1800, 100), kCentred}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

TEST(RememberedPosition, TakesThePlaceOfCentringInTheSameStep)
{
    const Placed centred(std::nullopt);
    const Placed remembered(QPointF(100, 200));
    std::vector<std::string> expected = centred.facility.calls;
    // The recorded calls must match in number and order, so a remembered place changes only the
    // coordinates and adds no second move after centring.
    EXPECT_EQ(remembered.facility.calls, expected);
}

} // namespace
} // namespace pellora
