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

    window.resize(210, 45);
    emit window.windowHandle()->screenChanged(window.windowHandle()->screen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.size() == QSize(420, 90); }, 5000));
}

} // namespace
} // namespace pellora::host
