/*
 * Loads the main window and checks its content and frame, then runs the real event loop until
 * closing the window ends it.
 */
#include "host/app_delegate.h"
#include "host/main_window.h"
#include "host/platform/main_interface.h"
#include "toolkit/view_controller.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace pellora::host {
namespace {

TEST(MainWindow, AwakeFromNibEmbedsTheViewAndKeepsTheFrame)
{
    const MainInterface interface {
        QStringLiteral("pellora"), QRect(40, 50, 640, 480)
    };
    const auto window = interface.load();
    EXPECT_NE(qobject_cast<toolkit::ViewController*>(window->centralWidget()), nullptr);
    EXPECT_EQ(window->geometry(), QRect(40, 50, 640, 480));
}

TEST(MainWindow, ClosingTheLastWindowEndsTheEventLoop)
{
    // The engine loads the real App library beside this test, which shows the window once set up.
    QApplication::setQuitOnLastWindowClosed(AppDelegate().applicationShouldTerminateAfterLastWindowClosed());
    const auto window = MainInterface{}.load();
    QTimer closer;
    closer.setInterval(50);
    // The window shows itself at some later moment, so each tick looks again, and close is called
    // only once it is visible.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (window->isVisible())
            window->close();
    });
    closer.start();
    // A loop that nothing else ends stops after 30 seconds with code 2, which fails the check
    // below instead of hanging the test run.
    QTimer::singleShot(30'000, [] { QApplication::exit(2); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(420, 90));
}

} // namespace
} // namespace pellora::host
