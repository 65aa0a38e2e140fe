/*
 * Reads and changes _NET_WM_STATE on a window, with the atom and root lookups that this needs.
 * setNetWmState picks the route from the window's map state and the caller's mapRequested: it
 * edits the property, sends a client message to the root window, does both, or does neither when
 * the window is mapped and mapRequested is false. The lookups wait for the server's reply; a
 * failed atom, root or property lookup yields none or an empty list.
 */
#include "host/plugins/linux/x11_window_state.h"

#include "host/plugins/linux/x11_reply.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace pellora::host::x11 {
namespace {

constexpr std::uint32_t kRemove = 0;
constexpr std::uint32_t kAdd = 1;
constexpr std::uint32_t kSourceApplication = 1;
constexpr xcb_window_t kNoWindow = XCB_WINDOW_NONE;
constexpr xcb_atom_t kNoAtom = XCB_ATOM_NONE;

bool isUnmapped(xcb_connection_t* connection, xcb_window_t window)
{
    const auto attributes = owned(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
    // A failed query counts as unmapped, so the caller then takes the property route.
    return !attributes || attributes->map_state == XCB_MAP_STATE_UNMAPPED;
}

void writeProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t atom,
                   bool enabled)
{
    // The write below replaces the whole list, so the other states are read first and kept.
    std::vector<xcb_atom_t> atoms = netWmState(connection, window);
    const auto present = std::find(atoms.begin(), atoms.end(), atom);
    // Already as wanted. Past this point an atom to add is absent, so no duplicate arises, and one
    // to remove is present, so the iterator is valid to erase.
    if (enabled == (present != atoms.end()))
        return;
    if (enabled)
        atoms.push_back(atom);
    else
        atoms.erase(present);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(atoms.size()), atoms.data());
}

void askWindowManager(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t atom,
                      bool enabled)
{
    const xcb_window_t root = rootOf(connection, window);
    if (root == XCB_WINDOW_NONE)
        return;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = property;
    event.data.data32[0] = enabled ? kAdd : kRemove;
    event.data.data32[1] = atom;
    // data32[2] stays zero from the initialisation: the message changes no second state.
    event.data.data32[3] = kSourceApplication;
    xcb_send_event(connection, false, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

} // namespace

xcb_window_t rootOf(xcb_connection_t* connection, xcb_window_t window)
{
    const auto tree = owned(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
    return tree ? tree->root : kNoWindow;
}

xcb_atom_t internAtom(xcb_connection_t* connection, std::string_view name)
{
    // False for only_if_exists creates the atom when the server lacks it, so none comes back only
    // when the request fails.
    const auto reply = owned(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, false, static_cast<std::uint16_t>(name.size()), name.data()),
        nullptr));
    return reply ? reply->atom : kNoAtom;
}

std::vector<xcb_atom_t> netWmState(xcb_connection_t* connection, xcb_window_t window)
{
    const xcb_atom_t property = internAtom(connection, "_NET_WM_STATE");
    const auto reply = owned(xcb_get_property_reply(
        connection, xcb_get_property(connection, false, window, property, XCB_ATOM_ATOM, 0, 1024), nullptr));
    // A window without the property answers with type none, which ends here as an empty list.
    if (!reply || reply->type != XCB_ATOM_ATOM || reply->format != 32)
        return {};
    const auto* first = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    return {first, first + xcb_get_property_value_length(reply.get()) / sizeof(xcb_atom_t)};
}

void setNetWmState(xcb_connection_t* connection, xcb_window_t window, std::string_view state, bool enabled,
                   bool mapRequested)
{
    const xcb_atom_t property = internAtom(connection, "_NET_WM_STATE");
    const xcb_atom_t atom = internAtom(connection, state);
    if (property == XCB_ATOM_NONE || atom == XCB_ATOM_NONE)
        return;
    if (isUnmapped(connection, window))
        writeProperty(connection, window, property, atom, enabled);
    // Between the map request and the window manager taking the window, either may be what counts.
    if (mapRequested)
        askWindowManager(connection, window, property, atom, enabled);
    // Both routes only queue their last request, so one flush here sends whichever ran.
    xcb_flush(connection);
}

} // namespace pellora::host::x11
