/*
 * Hands a window drag over to the window manager: it checks that the root window advertises the
 * move request, translates the pressed point to root coordinates, releases the pointer and sends
 * the request to the root. Every check that fails returns false before the pointer is released, so
 * the grab is left as it was.
 */
#include "host/plugins/linux/x11_move.h"

#include "host/plugins/linux/x11_reply.h"
#include "host/plugins/linux/x11_window_state.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace pellora::host::x11 {
namespace {

constexpr std::uint32_t kMove = 8;
constexpr std::uint32_t kPrimaryButton = 1;
constexpr std::uint32_t kSourceApplication = 1;

bool supports(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t atom)
{
    const xcb_atom_t supported = internAtom(connection, "_NET_SUPPORTED");
    // The length counts 32-bit units, so up to 4096 atoms are read; one listed beyond that would
    // count as unsupported.
    const auto reply = owned(xcb_get_property_reply(
        connection, xcb_get_property(connection, false, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr));
    if (!reply || reply->type != XCB_ATOM_ATOM || reply->format != 32)
        return false;
    const auto* first = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes: 12 bytes hold three 4-byte atoms, so last is first + 3.
    const auto* last = first + xcb_get_property_value_length(reply.get()) / sizeof(xcb_atom_t);
    return std::find(first, last, atom) != last;
}

} // namespace

bool startMove(xcb_connection_t* connection, xcb_window_t window, QPoint pressedAt)
{
    // Needed for its root field, which both the support check and the translation use.
    const auto geometry =
        owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    const xcb_atom_t moveResize = internAtom(connection, "_NET_WM_MOVERESIZE");
    if (!geometry || moveResize == XCB_ATOM_NONE || !supports(connection, geometry->root, moveResize))
        return false;
    // The window has not moved since the press: the pressed point's root coordinates are where the
    // press was.
    const auto pressed = owned(
        xcb_translate_coordinates_reply(connection,
                                        xcb_translate_coordinates(connection, window, geometry->root,
                                                                  static_cast<std::int16_t>(pressedAt.x()),
                                                                  static_cast<std::int16_t>(pressedAt.y())),
                                        nullptr));
    if (!pressed)
        return false;

    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = moveResize;
    // Root coordinates are signed 16-bit values; the cast keeps a negative one in two's
    // complement, so -5 goes out as 0xFFFFFFFB.
    event.data.data32[0] = static_cast<std::uint32_t>(pressed->dst_x);
    event.data.data32[1] = static_cast<std::uint32_t>(pressed->dst_y);
    event.data.data32[2] = kMove;
    event.data.data32[3] = kPrimaryButton;
    event.data.data32[4] = kSourceApplication;
    // The press's implicit grab would keep the window manager from taking the pointer.
    xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
    xcb_send_event(connection, false, geometry->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    // True means the request was sent off, not that the window manager acted on it.
    xcb_flush(connection);
    return true;
}

} // namespace pellora::host::x11
