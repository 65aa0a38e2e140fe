/*
 * Reads the session's variables and turns them into an ordered list of platforms, split at
 * semicolons: "wayland;xcb" gives wayland, then xcb.
 */
#include "host/platform/linux/xwayland_preference.h"

#include <QtGlobal>

namespace pellora::host {

SessionEnvironment SessionEnvironment::current()
{
    return {qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY"), qgetenv("QT_QPA_PLATFORM")};
}

QList<QByteArray> platformsToTry(const SessionEnvironment& environment)
{
    if (environment.qpaPlatform.isEmpty())
        return {"xcb", "wayland"};
    return environment.qpaPlatform.split(';');
}

} // namespace pellora::host
