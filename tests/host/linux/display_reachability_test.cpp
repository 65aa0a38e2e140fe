/*
 * Checks which Qt platform is picked for a session, with lambdas standing in for the plug-in and
 * display probes, so the results don't depend on the machine's own displays. A table pairs session
 * environments with expected platforms and feeds one parameterized test; a separate test repeats
 * the choice with fewer plug-ins.
 */
#include "host/platform/linux/display_reachability.h"

#include <gtest/gtest.h>

namespace pellora::host {
namespace {

struct ReachabilityCase
{
    // Becomes part of the GoogleTest test name, so it must be unique in the table and hold no
    // spaces or punctuation.
    const char* name;
    // In order: the Wayland display, the X display and the requested platforms, separated by
    // semicolons; empty means unset.
    SessionEnvironment environment;
    // Empty when no platform can start.
    std::optional<QByteArray> platform;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReachabilityCase.
void PrintTo(const ReachabilityCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

// Qt has plug-ins for xcb, wayland, offscreen and vnc, not for wayland-egl; the X display ":0" and the
// Wayland display "wayland-0" answer, and no other.
const DisplayProbes kProbes{[](const QByteArray& name) {
                                return name == "xcb" || name == "wayland" || name == "offscreen" ||
                                       name == "vnc";
                            },
                            [](const QByteArray& display) { return display == ":0"; },
                            [](const QByteArray& display) { return display == "wayland-0"; }};

class DisplayReachability : public ::testing::TestWithParam<ReachabilityCase>
{
};

TEST_P(DisplayReachability, PicksThePlatformQtCanStartOn)
{
    EXPECT_EQ(startablePlatform(GetParam().environment, kProbes), GetParam().platform);
}

// With no request X goes before Wayland: "wayland-0" and ":0" give "xcb", but a dead ":7" gives
// "wayland". A request rules out the rest, so "xcb" with only "wayland-0" gives nothing. The
// plug-in probe knows bare names only, yet arguments such as ":nograb" must come back in the
// result.
INSTANTIATE_TEST_SUITE_P(
    Sessions, DisplayReachability,
    ::testing::Values(
        ReachabilityCase{"Nothing", {"", "", ""}, std::nullopt}, ReachabilityCase{"X", {"", ":0", ""}, "xcb"},
        ReachabilityCase{"Wayland", {"wayland-0", "", ""}, "wayland"},
        ReachabilityCase{"XWaylandFirst", {"wayland-0", ":0", ""}, "xcb"},
        ReachabilityCase{"WaylandWhereXIsDead", {"wayland-0", ":7", ""}, "wayland"},
        ReachabilityCase{"XWhereWaylandIsDead", {"wayland-1", ":0", ""}, "xcb"},
        ReachabilityCase{"DeadX", {"", ":7", ""}, std::nullopt},
        ReachabilityCase{"DeadWayland", {"wayland-1", "", ""}, std::nullopt},
        ReachabilityCase{"XcbWithoutX", {"wayland-0", "", "xcb"}, std::nullopt},
        ReachabilityCase{"XcbWithArguments", {"", ":0", "xcb:nograb"}, "xcb:nograb"},
        ReachabilityCase{"WaylandWithoutWayland", {"", ":0", "wayland"}, std::nullopt},
        ReachabilityCase{"WaylandEglWithoutItsPlugin", {"wayland-0", "", "wayland-egl"}, std::nullopt},
        ReachabilityCase{"FallsBackToXcb", {"wayland-1", ":0", "wayland;xcb"}, "xcb"},
        ReachabilityCase{"FallsBackPastAMissingPlugin", {"wayland-0", ":0", "wayland-egl;xcb"}, "xcb"},
        ReachabilityCase{"NeitherInTheList", {"wayland-1", ":7", "wayland;xcb"}, std::nullopt},
        ReachabilityCase{"Offscreen", {"", "", "offscreen"}, "offscreen"},
        ReachabilityCase{"Vnc", {"", "", " vnc:size=800x600 "}, "vnc:size=800x600"},
        ReachabilityCase{"NoSuchPlugin", {"", ":0", "nonexistentplugin"}, std::nullopt},
        ReachabilityCase{"EmptyEntriesSkipped", {"", "", ";offscreen"}, "offscreen"}),
    [](const auto& info) { return std::string(info.param.name); });

// Without the Wayland plug-in a Wayland session that answers is left for X, or for nothing.
TEST(DisplayReachabilityWithoutWaylandPlugin, FallsBackToXOrNothing)
{
    // A copy, since kProbes is const and shared with the table's cases.
    DisplayProbes probes = kProbes;
    probes.plugin = [](const QByteArray& name) { return name == "xcb"; };
    EXPECT_EQ(startablePlatform({"wayland-0", ":0", "wayland;xcb"}, probes), "xcb");
    EXPECT_EQ(startablePlatform({"wayland-0", "", ""}, probes), std::nullopt);
}

} // namespace
} // namespace pellora::host
