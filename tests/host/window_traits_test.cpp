/*
 * Checks windowFlagsFor against a table in which each row pairs some traits with the complete
 * Qt::WindowFlags value they must give. The comparison is plain equality, so a flag too many fails
 * just as a missing one does. Rows name only the traits they change and leave the rest at the
 * defaults of WindowTraits, so a changed default shows up in several rows at once.
 */
#include "host/plugins/window_traits.h"

#include <gtest/gtest.h>

namespace pellora::host {
namespace {

struct FlagsCase
{
    // Becomes the end of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    WindowTraits traits;
    Qt::WindowFlags expected;
};

class WindowFlagsFor : public ::testing::TestWithParam<FlagsCase>
{
};

TEST_P(WindowFlagsFor, CarryEachTrait)
{
    EXPECT_EQ(windowFlagsFor(GetParam().traits), GetParam().expected);
}

// Qt::CustomizeWindowHint turns off the default title bar hints, so buttons that are to stay must
// be asked for by name.
constexpr Qt::WindowFlags kButtons =
    Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;

// The title bar traits stay set for both values, so overlay(true) also checks that frameless drops
// CustomizeWindowHint and the buttons.
WindowTraits overlay(bool frameless)
{
    return {.titleBarHidden = true,
            .windowButtonsVisible = true,
            .frameless = frameless,
            .alwaysOnTop = true,
            .skipTaskbar = true,
            .shadow = false};
}

INSTANTIATE_TEST_SUITE_P(
    Traits, WindowFlagsFor,
    ::testing::Values(FlagsCase{"Defaults", {}, Qt::Window},
                      FlagsCase{"TitleBarHiddenKeepsTheButtons",
                                {.titleBarHidden = true},
                                Qt::Window | Qt::CustomizeWindowHint | kButtons},
                      FlagsCase{"TitleBarHiddenWithoutButtons",
                                {.titleBarHidden = true, .windowButtonsVisible = false},
                                Qt::Window | Qt::CustomizeWindowHint},
                      FlagsCase{"FramelessWinsOverTheTitleBar",
                                {.titleBarHidden = true, .frameless = true},
                                Qt::Window | Qt::FramelessWindowHint},
                      FlagsCase{"OnTop", {.alwaysOnTop = true}, Qt::Window | Qt::WindowStaysOnTopHint},
                      FlagsCase{"NoShadow", {.shadow = false}, Qt::Window | Qt::NoDropShadowWindowHint},
                      // A utility window, which tiling window managers float from its first showing.
                      FlagsCase{"SkipTaskbarAsAToolWindow", {.skipTaskbar = true}, Qt::Tool},
                      FlagsCase{"OverlayBeforeShow", overlay(false),
                                Qt::Tool | Qt::CustomizeWindowHint | kButtons | Qt::WindowStaysOnTopHint |
                                    Qt::NoDropShadowWindowHint},
                      FlagsCase{"OverlayShown", overlay(true),
                                Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                    Qt::NoDropShadowWindowHint}),
    [](const ::testing::TestParamInfo<FlagsCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace pellora::host
