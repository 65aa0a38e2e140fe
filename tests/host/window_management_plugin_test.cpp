#include "host/plugins/window_management_plugin.h"

#include <QCoro/QCoroTask>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <string>

namespace pellora::host {
namespace {

// A window whose native window a test can take away, for Qt to make another.
class RemadeWindow final : public QWidget
{
public:
    using QWidget::destroy;
};

// On X11 a window that moves to a screen of another scale keeps its size in device pixels, so Qt
// gives it a new logical size (half of it on a screen at twice the scale). The native window may
// exist before the facility or be made after it, and may be made again.
TEST(WindowManagementPlugin, KeepsTheSizeItWasGivenWhenTheWindowChangesScreen)
{
    for (const bool nativeFirst : {false, true}) {
        for (const bool madeAgain : {false, true}) {
            SCOPED_TRACE(std::string(nativeFirst ? "native window first" : "facility first") +
                         (madeAgain ? ", made again" : ""));
            RemadeWindow window;
            if (nativeFirst)
                window.winId();
            WindowManagementPlugin facility(window);
            QCoro::waitFor(facility.setSize({420, 90}));
            if (madeAgain) {
                window.winId();
                window.destroy();
            }
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

            // As the windowing system resizes it: past the widget's own minimum and maximum.
            window.windowHandle()->resize(210, 45);
            ASSERT_TRUE(QTest::qWaitFor([&] { return window.size() == QSize(210, 45); }, 5000));
            emit window.windowHandle()->screenChanged(window.windowHandle()->screen());
            ASSERT_TRUE(QTest::qWaitFor([&] { return window.size() == QSize(420, 90); }, 5000));
        }
    }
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
