#include "host/platform/linux/xwayland_preference.h"

#include <gtest/gtest.h>

namespace pellora::host {
namespace {

struct SessionCase
{
    const char* name;
    SessionEnvironment environment;
    bool prefersXWayland;
};

class XWaylandPreference : public ::testing::TestWithParam<SessionCase>
{
};

TEST_P(XWaylandPreference, OnlyAWaylandSessionWithAnXServerAndNoChoiceMade)
{
    EXPECT_EQ(prefersXWayland(GetParam().environment), GetParam().prefersXWayland);
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, XWaylandPreference,
    ::testing::Values(SessionCase{"WaylandWithXWayland", {"wayland-0", ":0", ""}, true},
                      SessionCase{"WaylandOnly", {"wayland-0", "", ""}, false},
                      SessionCase{"X11", {"", ":0", ""}, false},
                      SessionCase{"UserChoseWayland", {"wayland-0", ":0", "wayland"}, false},
                      SessionCase{"UserChoseXcb", {"wayland-0", ":0", "xcb"}, false},
                      SessionCase{"Headless", {"", "", ""}, false}),
    [](const ::testing::TestParamInfo<SessionCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace pellora::host
