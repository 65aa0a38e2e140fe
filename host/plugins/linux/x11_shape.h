#pragma once

#include <xcb/xcb.h>

#include <vector>

namespace pellora::host::x11 {

// Replaces the window's input shape with rectangles in native pixels. Painting is not clipped.
void setInputShape(xcb_connection_t* connection, xcb_window_t window,
                   const std::vector<xcb_rectangle_t>& rectangles);

// Replaces the window's bounding shape with rectangles in native pixels: what lies outside them is
// neither painted nor reached by the pointer.
void setBoundingShape(xcb_connection_t* connection, xcb_window_t window,
                      const std::vector<xcb_rectangle_t>& rectangles);

// Gives the window back its whole rectangle as its bounding shape.
void clearBoundingShape(xcb_connection_t* connection, xcb_window_t window);

} // namespace pellora::host::x11
