#pragma once

#include <QByteArray>

namespace pellora::host {

// The session's variables that decide between Wayland and XWayland.
struct SessionEnvironment
{
    QByteArray waylandDisplay;
    QByteArray display;
    QByteArray qpaPlatform;

    static SessionEnvironment current();
};

// Whether to run on XWayland: a Wayland session that also offers an X server, and no platform
// chosen by the user. Wayland lets no client keep itself on top or place itself, which the
// overlay needs.
bool prefersXWayland(const SessionEnvironment& environment);

} // namespace pellora::host
