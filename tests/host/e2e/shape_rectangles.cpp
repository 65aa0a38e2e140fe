// shape_rectangles KIND WINDOW: prints the rectangles of a window's bounding or input shape, one
// "x y width height" a line, as the X server holds them (an unshaped window has its whole
// rectangle). The end-to-end scripts compare them.
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "bounding") != 0 && std::strcmp(argv[1], "input") != 0)) {
        std::fputs("usage: shape_rectangles bounding|input WINDOW\n", stderr);
        return 2;
    }
    const auto kind = std::strcmp(argv[1], "bounding") == 0 ? XCB_SHAPE_SK_BOUNDING : XCB_SHAPE_SK_INPUT;
    const auto window = static_cast<xcb_window_t>(std::strtoul(argv[2], nullptr, 0));
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fputs("shape_rectangles: no X display\n", stderr);
        return 1;
    }
    const std::unique_ptr<xcb_shape_get_rectangles_reply_t, decltype(&std::free)> reply(
        xcb_shape_get_rectangles_reply(connection, xcb_shape_get_rectangles(connection, window, kind),
                                       nullptr),
        &std::free);
    if (!reply) {
        std::fprintf(stderr, "shape_rectangles: no window %s\n", argv[2]);
        return 1;
    }
    const xcb_rectangle_t* rectangles = xcb_shape_get_rectangles_rectangles(reply.get());
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply.get()); ++i)
        std::printf("%d %d %d %d\n", rectangles[i].x, rectangles[i].y, rectangles[i].width,
                    rectangles[i].height);
    xcb_disconnect(connection);
    return 0;
}
