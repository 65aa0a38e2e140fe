/*
 * Checks where prepareToShow() puts the overlay window, and which Qt platform plugins let an
 * application place its windows at all. Placed runs the preparation to its end on a fake facility
 * and fake displays, and the tests then read the position and the calls the facility recorded. A
 * remembered place counts only if the panel, not the larger window around it, fits wholly on one
 * connected display; otherwise the window is centred. Both parameterised suites take their cases
 * from tables and build readable test names from them.
 */
#include "app/impl/window/overlay_window.h"

#include "tests/support/exact_geometry.h"
#include "tests/support/fake_window_facility.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace pellora {
namespace {

using testing::Exactly;
using testing::FakeDisplayService;
using testing::FakeWindowFacility;

// A panel at its widest, narrower and less tall than the 420 x 90 window whose top-left it holds.
const QSizeF kPanel{330.5, 33.5};

// Where the window ends up when prepared with remembered as the place it was last left.
struct Placed
{
    FakeWindowFacility facility;
    FakeDisplayService displays;

    // Does all the work during construction: waitFor() runs the coroutine to completion, so
    // facility holds the final position as soon as the object exists.
    explicit Placed(std::optional<QPointF> remembered, bool secondConnected = true)
    {
        // Set before the preparation starts, since the displays are consulted while it runs.
        displays.secondConnected = secondConnected;
        OverlayWindowOptions options;
        // Without a remembered place the option stays empty, which leads to centring. With one,
        // the panel's size goes along, as the fit is judged by it.
        if (remembered)
            options.remembered = RememberedPlace{*remembered, kPanel};
        QCoro::waitFor(prepareToShow(facility, displays, options, {}));
    }
};

// Centred in the second display's visible area, where the fake's pointer is; with the second
// display off the pointer is on none, and the window is centred on the first.
const QPointF kCentredOnTheSecond{1920 + 640 - 210, 512 - 45};
// Half the visible area less half the 420 x 90 window, which gives (750, 475) here and (2350, 467)
// on the second display.
const QPointF kCentredOnTheFirst{960 - 210, 520 - 45};

// The fake's displays: the first's visible area is (0, 0) 1920 x 1040, above a 40-pixel panel; the
// second's is (1920, 0) 1280 x 1024.
constexpr double kFirstRight = 1920;
constexpr double kFirstBottom = 1040;
constexpr double kSecondRight = 1920 + 1280;
constexpr double kSecondBottom = 1024;
// Subtracting these from a display's right or bottom edge gives the last position that still fits.
// On the first display that is x = 1920 - 330.5 = 1589.5 and y = 1040 - 33.5 = 1006.5. The window
// itself then reaches past the edge, to x = 2009.5, and the place is still kept.
const double kW = kPanel.width();
const double kH = kPanel.height();

struct PlacementCase
{
    // Becomes part of the gtest name, so it has to be unique in the table and free of spaces and
    // punctuation.
    const char* name;
    std::optional<QPointF> remembered;
    // May be true only when remembered is set, because the test then dereferences it as the
    // expected position.
    bool kept;
    bool secondConnected = true;
};

class RememberedPosition : public ::testing::TestWithParam<PlacementCase>
{
};

TEST_P(RememberedPosition, IsUsedOnlyWhereThePanelLiesWhollyOnOneDisplay)
{
    const PlacementCase& place = GetParam();
    const Placed placed(place.remembered, place.secondConnected);
    const QPointF centred = place.secondConnected ? kCentredOnTheSecond : kCentredOnTheFirst;
    EXPECT_THAT(placed.facility.position, Exactly(place.kept ? *place.remembered : centred));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RememberedPosition,
    ::testing::Values(
        PlacementCase{"None", std::nullopt, false}, PlacementCase{"FirstTopLeft", QPointF(0, 0), true},
        PlacementCase{"FirstTopRight", QPointF(kFirstRight - kW, 0), true},
        PlacementCase{"FirstBottomLeft", QPointF(0, kFirstBottom - kH), true},
        PlacementCase{"FirstBottomRight", QPointF(kFirstRight - kW, kFirstBottom - kH), true},
        PlacementCase{"FirstTopEdge", QPointF(900, 0), true},
        PlacementCase{"FirstRightEdge", QPointF(kFirstRight - kW, 500), true},
        PlacementCase{"FirstBottomEdge", QPointF(900, kFirstBottom - kH), true},
        PlacementCase{"FirstLeftEdge", QPointF(0, 500), true},
        PlacementCase{"SecondTopLeft", QPointF(kFirstRight, 0), true},
        PlacementCase{"SecondTopRight", QPointF(kSecondRight - kW, 0), true},
        PlacementCase{"SecondBottomLeft", QPointF(kFirstRight, kSecondBottom - kH), true},
        PlacementCase{"SecondBottomRight", QPointF(kSecondRight - kW, kSecondBottom - kH), true},
        PlacementCase{"SecondTopEdge", QPointF(2500, 0), true},
        PlacementCase{"SecondRightEdge", QPointF(kSecondRight - kW, 500), true},
        PlacementCase{"SecondBottomEdge", QPointF(2500, kSecondBottom - kH), true},
        PlacementCase{"SecondLeftEdge", QPointF(kFirstRight, 500), true},
        PlacementCase{"PastTheSecondsRightByAPixel", QPointF(kSecondRight - kW + 1, 500), false},
        PlacementCase{"OverTheFirstsPanelByAPixel", QPointF(900, kFirstBottom - kH + 1), false},
        PlacementCase{"HalfOffTheFirstsLeft", QPointF(-kW / 2, 500), false},
        PlacementCase{"HalfOffTheFirstsTop", QPointF(900, -kH / 2), false},
        PlacementCase{"HalfOffTheSecondsBottom", QPointF(2500, kSecondBottom - kH / 2), false},
        PlacementCase{"HalfOffTheSecondsRight", QPointF(kSecondRight - kW / 2, 500), false},
        PlacementCase{"AcrossTheTwo", QPointF(kFirstRight - kW / 2, 500), false},
        PlacementCase{"OnTheSecondSwitchedOffSince", QPointF(kFirstRight, 0), false, false},
        PlacementCase{"OnTheFirstWithTheSecondOff", QPointF(kFirstRight - kW, 0), true, false}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

TEST(RememberedPosition, TakesThePlaceOfCentringInTheSameStep)
{
    // Centring also asks for the window's size; the remembered place needs no size but the panel's.
    const auto changes = [](std::vector<std::string> calls) {
        // Removes every "size" entry but leaves the others in order, so the comparison below
        // covers the sequence of the calls as well as their kind.
        std::erase(calls, "size");
        return calls;
    };
    const Placed centred(std::nullopt);
    const Placed remembered(QPointF(100, 200));
    // Without this check the comparison would also pass if the remembered place were ignored and
    // both runs had centred the window.
    ASSERT_EQ(remembered.facility.position, QPointF(100, 200));
    EXPECT_EQ(changes(remembered.facility.calls), changes(centred.facility.calls));
}

struct PlatformCase
{
    const char* name;
    // False where the compositor decides the position and the application cannot.
    bool placesWindows;
};

class PlatformPlacesWindows : public ::testing::TestWithParam<PlatformCase>
{
};

TEST_P(PlatformPlacesWindows, EveryWaylandPluginLeavesPlacingToTheCompositor)
{
    EXPECT_EQ(platformPlacesWindows(QString::fromLatin1(GetParam().name)), GetParam().placesWindows)
        << GetParam().name;
}

// The Wayland entries include variants with a suffix, so matching the plain name "wayland" alone
// would not be enough.
INSTANTIATE_TEST_SUITE_P(Plugins, PlatformPlacesWindows,
                         ::testing::Values(PlatformCase{"wayland", false}, PlatformCase{"wayland-egl", false},
                                           PlatformCase{"wayland-brcm", false},
                                           PlatformCase{"wayland-xcomposite-egl", false},
                                           PlatformCase{"wayland-xcomposite-glx", false},
                                           PlatformCase{"xcb", true}, PlatformCase{"windows", true},
                                           PlatformCase{"cocoa", true}, PlatformCase{"offscreen", true},
                                           PlatformCase{"eglfs", true}),
                         [](const ::testing::TestParamInfo<PlatformCase>& info) {
                             // Test names in gtest may not contain hyphens, so
                             // "wayland-xcomposite-egl" becomes "wayland_xcomposite_egl".
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
} // namespace pellora
