/*
 * Takes the process from its arguments to the event loop, through steps that may end it early with
 * an exit status. The command line comes first, so that it can be answered without a display. The
 * platform is settled before the QApplication is constructed, because Qt reads QT_QPA_PLATFORM
 * then. The session is claimed next, and only a start that gets past that builds the window. From
 * then on, the signals of the SingleInstance drive the window while the loop runs.
 */
#include "host/platform/application_main.h"

#include "host/app_delegate.h"
#include "host/command_line.h"
#include "host/main_window.h"
#include "host/platform/main_interface.h"
#include "host/platform/platform_plugin.h"
#include "host/quit_on_signals.h"
#include "host/session_bus.h"
#include "host/single_instance.h"
#include "host/startup_failure.h"
#include "toolkit/engine.h"

#include <QApplication>

#include <cstdio>

namespace pellora::host {
namespace {

void printNoPlatform()
{
    // choosePlatformPlugin writes this variable only when it succeeds, so here it still holds what
    // the session set. An empty value counts as unset, as in platformsToTry.
    const QString chosen = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (chosen.isEmpty()) {
        std::fputs("pellora needs a graphical session: no X11 (DISPLAY) or Wayland (WAYLAND_DISPLAY) display "
                   "could be reached for which Qt has its platform plug-in\n",
                   stderr);
    } else {
        printStartUpFailure(
            QStringLiteral("of the Qt platforms QT_QPA_PLATFORM names (%1), none has its "
                           "plug-in installed and, for xcb and wayland, a display that answers")
                .arg(chosen));
    }
}

} // namespace

int applicationMain(int argc, char** argv)
{
    StartRequest start;
    if (const auto status = handleCommandLine(argumentsOf(argc, argv), &start))
        return *status;
    if (!choosePlatformPlugin()) {
        printNoPlatform();
        return 1;
    }
    forgoAbsentSessionBus();
    StartUpMessages messages;
    QApplication application(argc, argv);
    messages.applicationCreated();
    QApplication::setApplicationName(QStringLiteral("pellora"));
    QApplication::setOrganizationDomain(QStringLiteral("pellora.io"));

    // Claimed before the main interface is loaded, so a start that gets a status here ends without
    // having built a window.
    SingleInstance instance(SingleInstance::sessionDirectory());
    if (const auto status = claimSession(instance, start.usageHistory ? SingleInstance::Request::UsageHistory
                                                                      : SingleInstance::Request::Show))
        return *status;
    quitOnSignals();

    AppDelegate delegate;
    QApplication::setQuitOnLastWindowClosed(delegate.applicationShouldTerminateAfterLastWindowClosed());

    // Declared after application and instance, so it is destroyed before them: a widget must not
    // outlive the QApplication.
    std::unique_ptr<MainWindow> window;
    try {
        window = MainInterface{}.load();
    } catch (...) {
        printStartUpFailure(std::current_exception());
        return 1;
    }
    // The engine runs the entry once the loop turns: a failure before the window shows ends the program.
    window->engine().setStartFailureHandler(endFailedStartUp);
    messages.endWhenShown(*window);
    QObject::connect(&instance, &SingleInstance::showRequested, window.get(), &MainWindow::bringToFront);
    QObject::connect(&instance, &SingleInstance::usageHistoryRequested, window.get(),
                     &MainWindow::openUsageHistory);
    // Asked for once the entry has begun, which answers it as soon as the meter is set up.
    if (start.usageHistory)
        window->openUsageHistory();
    return QApplication::exec();
}

} // namespace pellora::host
