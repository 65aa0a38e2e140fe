#pragma once

#include <xcb/xcb.h>

#include <vector>

namespace pellora::host::x11 {

// Replaces the window's input shape (not its bounding shape, so painting is never clipped) with
// rectangles in native pixels.
void setInputShape(xcb_connection_t* connection, xcb_window_t window,
                   const std::vector<xcb_rectangle_t>& rectangles);

} // namespace pellora::host::x11
