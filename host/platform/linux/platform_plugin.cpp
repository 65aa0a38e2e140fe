#include "host/platform/platform_plugin.h"

#include "host/platform/linux/display_reachability.h"

namespace pellora::host {

bool choosePlatformPlugin()
{
    const std::optional<QByteArray> platform =
        startablePlatform(SessionEnvironment::current(), systemDisplayProbes());
    if (!platform)
        return false;
    // Qt tries only this one: a platform before it in a list may be one it would wait on for ever.
    qputenv("QT_QPA_PLATFORM", *platform);
    // The panel repaints a few small rectangles a second. On X11 a plain put of them costs less than
    // Qt's shared-memory put, after which the next paint of an overlapping area first waits for a
    // round trip to the X server.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    return true;
}

} // namespace pellora::host
