#include "host/plugins/window_traits.h"

#include <gtest/gtest.h>

namespace pellora::host {
namespace {

struct FlagsCase
{
    const char* name;
    WindowTraits traits;
    bool toolWindowSkipsTaskbar;
    Qt::WindowFlags expected;
};

class WindowFlagsFor : public ::testing::TestWithParam<FlagsCase>
{
};

TEST_P(WindowFlagsFor, CarryEachTrait)
{
    EXPECT_EQ(windowFlagsFor(GetParam().traits, GetParam().toolWindowSkipsTaskbar), GetParam().expected);
}

constexpr Qt::WindowFlags kButtons =
    Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;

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
    ::testing::Values(FlagsCase{"Defaults", {}, true, Qt::Window},
                      FlagsCase{"TitleBarHiddenKeepsTheButtons",
                                {.titleBarHidden = true},
                                true,
                                Qt::Window | Qt::CustomizeWindowHint | kButtons},
                      FlagsCase{"TitleBarHiddenWithoutButtons",
                                {.titleBarHidden = true, .windowButtonsVisible = false},
                                true,
                                Qt::Window | Qt::CustomizeWindowHint},
                      FlagsCase{"FramelessWinsOverTheTitleBar",
                                {.titleBarHidden = true, .frameless = true},
                                true,
                                Qt::Window | Qt::FramelessWindowHint},
                      FlagsCase{"OnTop", {.alwaysOnTop = true}, true, Qt::Window | Qt::WindowStaysOnTopHint},
                      FlagsCase{"NoShadow", {.shadow = false}, true, Qt::Window | Qt::NoDropShadowWindowHint},
                      FlagsCase{"SkipTaskbarAsAToolWindow", {.skipTaskbar = true}, true, Qt::Tool},
                      FlagsCase{"SkipTaskbarLeftToThePlatform", {.skipTaskbar = true}, false, Qt::Window},
                      FlagsCase{"OverlayBeforeShow", overlay(false), false,
                                Qt::Window | Qt::CustomizeWindowHint | kButtons | Qt::WindowStaysOnTopHint |
                                    Qt::NoDropShadowWindowHint},
                      FlagsCase{"OverlayShownAsAToolWindow", overlay(true), true,
                                Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                    Qt::NoDropShadowWindowHint}),
    [](const ::testing::TestParamInfo<FlagsCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace pellora::host
