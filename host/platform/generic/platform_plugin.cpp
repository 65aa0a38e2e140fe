#include "host/platform/platform_plugin.h"

namespace pellora::host {

// The desktop platforms other than Linux always run inside their window system's session, on Qt's
// one plug-in for it.
bool choosePlatformPlugin()
{
    return true;
}

} // namespace pellora::host
