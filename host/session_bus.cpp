#include "host/session_bus.h"

#include <QByteArray>
#include <QtGlobal>

#include <sys/stat.h>

namespace pellora::host {

void forgoAbsentSessionBus()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat status = {};
    if (!runtime.isEmpty() && ::stat((runtime + "/bus").constData(), &status) == 0 &&
        S_ISSOCK(status.st_mode))
        return;
    // libdbus knows no such transport: a connection fails at once, where with the variable unset
    // it would autolaunch a bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

} // namespace pellora::host
