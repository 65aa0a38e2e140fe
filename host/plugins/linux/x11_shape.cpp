/*
 * Sets or resets a window's input and bounding regions through the X Shape extension, and silently
 * does nothing on a server without it.
 */
#include "host/plugins/linux/x11_shape.h"

#include <xcb/shape.h>

#include <cstdint>

namespace pellora::host::x11 {
namespace {

bool hasShapes(xcb_connection_t* connection)
{
    // The reply belongs to xcb's cache and must not be freed, so it is not wrapped in owned().
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(connection, &xcb_shape_id);
    return shape && shape->present;
}

void setShape(xcb_connection_t* connection, xcb_window_t window, xcb_shape_kind_t kind,
              const std::vector<xcb_rectangle_t>& rectangles)
{
    if (!hasShapes(connection))
        return;
    // An empty list sets an empty region, which is not the same as having no shape.
    xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_UNSORTED, window, 0, 0,
                         static_cast<std::uint32_t>(rectangles.size()), rectangles.data());
    xcb_flush(connection);
}

} // namespace

void setInputShape(xcb_connection_t* connection, xcb_window_t window,
                   const std::vector<xcb_rectangle_t>& rectangles)
{
    setShape(connection, window, XCB_SHAPE_SK_INPUT, rectangles);
}

void setBoundingShape(xcb_connection_t* connection, xcb_window_t window,
                      const std::vector<xcb_rectangle_t>& rectangles)
{
    setShape(connection, window, XCB_SHAPE_SK_BOUNDING, rectangles);
}

void clearBoundingShape(xcb_connection_t* connection, xcb_window_t window)
{
    if (!hasShapes(connection))
        return;
    // A mask of none removes the region rather than emptying it.
    xcb_shape_mask(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, window, 0, 0, XCB_PIXMAP_NONE);
    xcb_flush(connection);
}

} // namespace pellora::host::x11
