#pragma once

#include <QByteArray>
#include <QList>

namespace pellora::host {

// The session's variables that decide between Wayland and XWayland.
struct SessionEnvironment
{
    QByteArray waylandDisplay;
    QByteArray display;
    QByteArray qpaPlatform;

    static SessionEnvironment current();
};

// The Qt platforms to try, in order, each perhaps with arguments after a colon ("xcb:nograb"): those
// QT_QPA_PLATFORM lists, or else X11 before Wayland, so that a Wayland session that also offers an X
// server runs on XWayland. Wayland lets no client keep itself on top or place itself, which the
// overlay needs.
QList<QByteArray> platformsToTry(const SessionEnvironment& environment);

} // namespace pellora::host
