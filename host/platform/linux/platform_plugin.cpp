#include "host/platform/platform_plugin.h"

#include "host/platform/linux/xwayland_preference.h"

namespace pellora::host {

void choosePlatformPlugin()
{
    if (prefersXWayland(SessionEnvironment::current()))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // The panel repaints a few small rectangles a second. On X11 a plain put of them costs less than
    // Qt's shared-memory put, after which the next paint of an overlapping area first waits for a
    // round trip to the X server.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
}

} // namespace pellora::host
