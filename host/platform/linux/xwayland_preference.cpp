#include "host/platform/linux/xwayland_preference.h"

#include <QtGlobal>

namespace pellora::host {

SessionEnvironment SessionEnvironment::current()
{
    return {qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY"), qgetenv("QT_QPA_PLATFORM")};
}

bool prefersXWayland(const SessionEnvironment& environment)
{
    return !environment.waylandDisplay.isEmpty() && !environment.display.isEmpty() &&
           environment.qpaPlatform.isEmpty();
}

} // namespace pellora::host
