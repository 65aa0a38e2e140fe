#include "host/plugins/window_management_plugin.h"

#include <QCoro/QCoroTask>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace pellora::host {
namespace {

// On X11 a window that moves to a screen of another scale keeps its size in device pixels, so Qt
// gives it a new logical size (half of it on a screen at twice the scale).
TEST(WindowManagementPlugin, KeepsTheSizeItWasGivenWhenTheWindowChangesScreen)
{
    QWidget window;
    WindowManagementPlugin facility(window);
    QCoro::waitFor(facility.setSize({420, 90}));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // As the windowing system resizes it: past the widget's own minimum and maximum.
    window.windowHandle()->resize(210, 45);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.size() == QSize(210, 45); }, 5000));
    emit window.windowHandle()->screenChanged(window.windowHandle()->screen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.size() == QSize(420, 90); }, 5000));
}

// Tiling window managers float a window whose minimum and maximum sizes are one, and stretch any
// other over a tile.
TEST(WindowManagementPlugin, FixesTheSizeItIsGiven)
{
    QWidget window;
    WindowManagementPlugin facility(window);
    QCoro::waitFor(facility.setSize({420.4, 89.6}));
    EXPECT_EQ(window.size(), QSize(420, 90));
    EXPECT_EQ(window.minimumSize(), QSize(420, 90));
    EXPECT_EQ(window.maximumSize(), QSize(420, 90));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowHandle()->minimumSize(), QSize(420, 90));
    EXPECT_EQ(window.windowHandle()->maximumSize(), QSize(420, 90));
}

} // namespace
} // namespace pellora::host
