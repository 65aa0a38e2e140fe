#pragma once

#include "host/platform/linux/xwayland_preference.h"

#include <functional>
#include <optional>

namespace pellora::host {

// Ways to try a platform: whether its plug-in is installed (by the platform's name), and whether
// a display answers (by the session variable's value: DISPLAY, WAYLAND_DISPLAY).
struct DisplayProbes
{
    std::function<bool(const QByteArray&)> plugin;
    std::function<bool(const QByteArray&)> x11;
    std::function<bool(const QByteArray&)> wayland;
};

// The first of platformsToTry that can start, with its arguments, for QT_QPA_PLATFORM to name alone:
// its plug-in is installed and, for xcb, an X display answers, for wayland*, a Wayland compositor;
// any other (offscreen, vnc, eglfs, ...) needs no display. Nothing when none can start, where Qt
// would abort or, on a compositor that never answers, wait for ever.
std::optional<QByteArray> startablePlatform(const SessionEnvironment& environment,
                                            const DisplayProbes& probes);

// Probes that read the plug-ins' declarations, connect to the X server and make a round trip to the
// Wayland compositor.
DisplayProbes systemDisplayProbes();

} // namespace pellora::host
