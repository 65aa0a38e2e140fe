#pragma once

#include "host/platform/linux/xwayland_preference.h"

#include <functional>

namespace pellora::host {

// Ways to try a display: each takes the session variable's value (DISPLAY, WAYLAND_DISPLAY).
struct DisplayProbes
{
    std::function<bool(const QByteArray&)> x11;
    std::function<bool(const QByteArray&)> wayland;
};

// Whether one of the platforms QT_QPA_PLATFORM lists (Qt tries them in order; none means X or
// Wayland) can start: xcb needs a reachable X display, wayland* a Wayland one, and any other
// (offscreen, vnc, eglfs, ...) needs neither.
bool displayReachable(const SessionEnvironment& environment, const DisplayProbes& probes);

// Probes that connect to the X server and look for the Wayland compositor's socket.
DisplayProbes systemDisplayProbes();

} // namespace pellora::host
