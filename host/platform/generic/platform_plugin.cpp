#include "host/platform/platform_plugin.h"

namespace pellora::host {

void choosePlatformPlugin() {}

} // namespace pellora::host
