#include "host/platform/linux/display_reachability.h"

#include "host/platform/graphical_session.h"

#include <QFileInfo>
#include <QList>

#include <xcb/xcb.h>

namespace pellora::host {
namespace {

bool x11Reachable(const QByteArray& display)
{
    if (display.isEmpty())
        return false;
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    const bool reached = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reached;
}

bool waylandReachable(const QByteArray& display)
{
    if (display.isEmpty())
        return false;
    // A relative name is a socket in the runtime directory, as libwayland-client resolves it.
    const QString name = QString::fromLocal8Bit(display);
    const QString socket =
        name.startsWith(u'/') ? name : qEnvironmentVariable("XDG_RUNTIME_DIR") + u'/' + name;
    return QFileInfo::exists(socket);
}

} // namespace

bool displayReachable(const SessionEnvironment& environment, const DisplayProbes& probes)
{
    const QList<QByteArray> platforms = environment.qpaPlatform.isEmpty()
                                            ? QList<QByteArray>{QByteArray()}
                                            : environment.qpaPlatform.split(';');
    for (const QByteArray& platform : platforms) {
        // A platform may carry arguments after a colon: "xcb:nograb".
        const QByteArray name = platform.split(':').constFirst().trimmed();
        const bool x11 = name.isEmpty() || name == "xcb";
        const bool wayland = name.isEmpty() || name.startsWith("wayland");
        if (!x11 && !wayland)
            return true;
        if ((x11 && probes.x11(environment.display)) ||
            (wayland && probes.wayland(environment.waylandDisplay)))
            return true;
    }
    return false;
}

DisplayProbes systemDisplayProbes()
{
    return {x11Reachable, waylandReachable};
}

bool graphicalSessionReachable()
{
    return displayReachable(SessionEnvironment::current(), systemDisplayProbes());
}

} // namespace pellora::host
