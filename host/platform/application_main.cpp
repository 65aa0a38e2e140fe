#include "host/platform/application_main.h"

#include "host/app_delegate.h"
#include "host/command_line.h"
#include "host/main_window.h"
#include "host/platform/graphical_session.h"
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

int applicationMain(int argc, char** argv)
{
    if (const auto status = handleCommandLine(argumentsOf(argc, argv)))
        return *status;
    choosePlatformPlugin();
    if (!graphicalSessionReachable()) {
        std::fputs("pellora needs a graphical session: no X11 (DISPLAY) or Wayland (WAYLAND_DISPLAY) display "
                   "could be reached\n",
                   stderr);
        return 1;
    }
    forgoAbsentSessionBus();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pellora"));
    QApplication::setOrganizationDomain(QStringLiteral("pellora.io"));

    SingleInstance instance(SingleInstance::sessionDirectory());
    if (const auto status = claimSession(instance))
        return *status;
    quitOnSignals();

    AppDelegate delegate;
    QApplication::setQuitOnLastWindowClosed(delegate.applicationShouldTerminateAfterLastWindowClosed());

    std::unique_ptr<MainWindow> window;
    try {
        window = MainInterface{}.load();
    } catch (...) {
        printStartUpFailure(std::current_exception());
        return 1;
    }
    // The engine runs the entry once the loop turns: a failure before the window shows ends the program.
    window->engine().setStartFailureHandler(endFailedStartUp);
    QObject::connect(&instance, &SingleInstance::showRequested, window.get(), &MainWindow::bringToFront);
    return QApplication::exec();
}

} // namespace pellora::host
