#include "host/platform/linux/display_reachability.h"

#include <gtest/gtest.h>

namespace pellora::host {
namespace {

struct ReachabilityCase
{
    const char* name;
    SessionEnvironment environment;
    bool reachable;
};

// The X display ":0" and the Wayland display "wayland-0" answer; any other name does not.
const DisplayProbes kProbes{[](const QByteArray& display) { return display == ":0"; },
                            [](const QByteArray& display) { return display == "wayland-0"; }};

class DisplayReachability : public ::testing::TestWithParam<ReachabilityCase>
{
};

TEST_P(DisplayReachability, FollowsThePlatformsQtWillTry)
{
    EXPECT_EQ(displayReachable(GetParam().environment, kProbes), GetParam().reachable);
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, DisplayReachability,
    ::testing::Values(ReachabilityCase{"Nothing", {"", "", ""}, false},
                      ReachabilityCase{"X", {"", ":0", ""}, true},
                      ReachabilityCase{"Wayland", {"wayland-0", "", ""}, true},
                      ReachabilityCase{"DeadX", {"", ":7", ""}, false},
                      ReachabilityCase{"XcbWithoutX", {"wayland-0", "", "xcb"}, false},
                      ReachabilityCase{"XcbWithArguments", {"", ":0", "xcb:nograb"}, true},
                      ReachabilityCase{"WaylandWithoutWayland", {"", ":0", "wayland"}, false},
                      ReachabilityCase{"WaylandEgl", {"wayland-0", "", "wayland-egl"}, true},
                      ReachabilityCase{"FallsBackToXcb", {"wayland-1", ":0", "wayland;xcb"}, true},
                      ReachabilityCase{"NeitherInTheList", {"wayland-1", ":7", "wayland;xcb"}, false},
                      ReachabilityCase{"Offscreen", {"", "", "offscreen"}, true},
                      ReachabilityCase{"Vnc", {"", "", "vnc"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace pellora::host
