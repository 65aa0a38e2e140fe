#include "host/platform/platform_plugin.h"

#include "host/platform/linux/xwayland_preference.h"

namespace pellora::host {

void choosePlatformPlugin()
{
    if (prefersXWayland(SessionEnvironment::current()))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

} // namespace pellora::host
