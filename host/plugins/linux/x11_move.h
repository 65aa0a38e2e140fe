#pragma once

#include <QPoint>

#include <xcb/xcb.h>

namespace pellora::host::x11 {

// Asks the window manager to move window with the pointer, as for a press of the primary button at
// pressedAt in the window's own device pixels (EWMH _NET_WM_MOVERESIZE): the pressed point stays
// under the pointer, the motion since the press included. False where the window manager offers no
// such move.
bool startMove(xcb_connection_t* connection, xcb_window_t window, QPoint pressedAt);

} // namespace pellora::host::x11
