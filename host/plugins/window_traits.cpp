#include "host/plugins/window_traits.h"

namespace pellora::host {

Qt::WindowFlags windowFlagsFor(const WindowTraits& traits)
{
    Qt::WindowFlags flags = traits.skipTaskbar ? Qt::Tool : Qt::Window;
    if (traits.frameless) {
        flags |= Qt::FramelessWindowHint;
    } else if (traits.titleBarHidden) {
        // Customised without a title: no title bar, and on most window managers no frame either.
        flags |= Qt::CustomizeWindowHint;
        if (traits.windowButtonsVisible)
            flags |= Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
    }
    if (traits.alwaysOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    if (!traits.shadow)
        flags |= Qt::NoDropShadowWindowHint;
    return flags;
}

} // namespace pellora::host
