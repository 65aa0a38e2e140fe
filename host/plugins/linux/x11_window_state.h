#pragma once

#include <xcb/xcb.h>

#include <string_view>
#include <vector>

namespace pellora::host::x11 {

// The window's _NET_WM_STATE atoms as the property holds them.
std::vector<xcb_atom_t> netWmState(xcb_connection_t* connection, xcb_window_t window);

// Adds or removes one _NET_WM_STATE atom, such as "_NET_WM_STATE_SKIP_TASKBAR". An unmapped
// window gets it on its property, which the window manager reads when it maps the window; once
// mapping was asked for, the window manager is asked through a client message (EWMH).
void setNetWmState(xcb_connection_t* connection, xcb_window_t window, std::string_view state, bool enabled,
                   bool mapRequested);

xcb_atom_t internAtom(xcb_connection_t* connection, std::string_view name);

// The root window of the window's screen, or XCB_WINDOW_NONE when the window is gone.
xcb_window_t rootOf(xcb_connection_t* connection, xcb_window_t window);

} // namespace pellora::host::x11
