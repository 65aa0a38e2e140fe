#include "host/platform/application_main.h"

#include "host/app_delegate.h"
#include "host/main_window.h"
#include "host/platform/main_interface.h"
#include "host/platform/platform_plugin.h"

#include <QApplication>

namespace pellora::host {

int applicationMain(int argc, char** argv)
{
    choosePlatformPlugin();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pellora"));
    QApplication::setOrganizationDomain(QStringLiteral("pellora.io"));

    AppDelegate delegate;
    QApplication::setQuitOnLastWindowClosed(delegate.applicationShouldTerminateAfterLastWindowClosed());

    const auto window = MainInterface{}.load();
    return QApplication::exec();
}

} // namespace pellora::host
