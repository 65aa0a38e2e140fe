#include "app/impl/history/sleep_watch.h"

#include <QDBusConnection>
#include <QFileInfo>

namespace pellora::history {

bool watchPrepareForSleep(QObject& receiver)
{
    // Without an address of its own the bus is this socket: absent, there is no bus to ask.
    if (qEnvironmentVariableIsEmpty("DBUS_SYSTEM_BUS_ADDRESS") &&
        !QFileInfo(QStringLiteral("/run/dbus/system_bus_socket")).exists())
        return false;
    QDBusConnection bus = QDBusConnection::systemBus();
    return bus.isConnected() &&
           bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                       QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
                       &receiver, SLOT(prepareForSleep(bool)));
}

} // namespace pellora::history
