#include "app/window/overlay_window.h"

#include "tests/support/fake_window_facility.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

namespace pellora {
namespace {

using testing::FakeDisplayService;
using testing::FakeWindowFacility;

// Where the window ends up when prepared with remembered as the place it was last left.
struct Placed
{
    FakeWindowFacility facility;
    FakeDisplayService displays;

    explicit Placed(std::optional<toolkit::Point> remembered)
    {
        OverlayWindowOptions options;
        options.rememberedTopLeft = remembered;
        QCoro::waitFor(prepareToShow(facility, displays, options, {}));
    }
};

// Centred in the second display's visible area, where the fake's pointer is.
const toolkit::Point kCentred{1920 + 640 - 210, 512 - 45};

struct PlacementCase
{
    const char* name;
    std::optional<toolkit::Point> remembered;
    toolkit::Point placed;
};

class RememberedPosition : public ::testing::TestWithParam<PlacementCase>
{
};

TEST_P(RememberedPosition, IsUsedOnlyWhereTheWholeWindowIsOnADisplay)
{
    const Placed placed(GetParam().remembered);
    EXPECT_EQ(placed.facility.position, GetParam().placed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RememberedPosition,
    ::testing::Values(PlacementCase{"None", std::nullopt, kCentred},
                      PlacementCase{"OnTheFirstDisplay", toolkit::Point{100, 200}, toolkit::Point{100, 200}},
                      PlacementCase{"OnTheSecondDisplay", toolkit::Point{2500, 900},
                                    toolkit::Point{2500, 900}},
                      // A third display, unplugged since.
                      PlacementCase{"OnADisplayGone", toolkit::Point{3500, 100}, kCentred},
                      PlacementCase{"PartlyOffTheFirst", toolkit::Point{100, 1000}, kCentred},
                      PlacementCase{"AcrossTheTwo", toolkit::Point{1800, 100}, kCentred}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

TEST(RememberedPosition, TakesThePlaceOfCentringInTheSameStep)
{
    const Placed centred(std::nullopt);
    const Placed remembered(toolkit::Point{100, 200});
    std::vector<std::string> expected = centred.facility.calls;
    EXPECT_EQ(remembered.facility.calls, expected);
}

} // namespace
} // namespace pellora
