/*
 * Checks which Qt platform names platformsToTry gives for a session, and in what order.
 */
#include "host/platform/linux/xwayland_preference.h"

#include <gtest/gtest.h>

namespace pellora::host {
namespace {

struct SessionCase
{
    const char* name;
    SessionEnvironment environment;
    QList<QByteArray> platforms;
};

void PrintTo(const SessionCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class XWaylandPreference : public ::testing::TestWithParam<SessionCase>
{
};

TEST_P(XWaylandPreference, TriesXBeforeWaylandUnlessTheUserChose)
{
    EXPECT_EQ(platformsToTry(GetParam().environment), GetParam().platforms);
}

// An empty third text means no choice was made, and xcb then comes first even where the second
// text is empty too. Otherwise the third text decides alone: it is split at semicolons in the
// order given, while an argument after a colon, as in xcb:nograb, stays with its name.
INSTANTIATE_TEST_SUITE_P(
    Sessions, XWaylandPreference,
    ::testing::Values(SessionCase{"WaylandWithXWayland", {"wayland-0", ":0", ""}, {"xcb", "wayland"}},
                      SessionCase{"WaylandOnly", {"wayland-0", "", ""}, {"xcb", "wayland"}},
                      SessionCase{"UserChoseWayland", {"wayland-0", ":0", "wayland"}, {"wayland"}},
                      SessionCase{"UserChoseXcb", {"wayland-0", ":0", "xcb:nograb"}, {"xcb:nograb"}},
                      SessionCase{"UserListed", {"", "", "wayland-egl;xcb"}, {"wayland-egl", "xcb"}}),
    [](const ::testing::TestParamInfo<SessionCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace pellora::host
