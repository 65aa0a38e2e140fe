/*
 * Tells whether a compositing manager runs, by who owns a per-screen X selection, and reports
 * changes of that owner. composited asks the X server and waits for its replies, while
 * CompositorWatch subscribes to XFixes selection events and picks them out of Qt's native event
 * stream. Both build the selection's atom with the same helpers, so what is watched is what is
 * asked about.
 */
#include "host/plugins/linux/x11_compositor.h"

#include "host/plugins/linux/x11_reply.h"
#include "host/plugins/linux/x11_window_state.h"

#include <QCoreApplication>

#include <xcb/xfixes.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace pellora::host::x11 {
namespace {

// Screen 0 gives _NET_WM_CM_S0, screen 1 gives _NET_WM_CM_S1.
xcb_atom_t selectionOfScreen(xcb_connection_t* connection, int screen)
{
    return internAtom(connection, "_NET_WM_CM_S" + std::to_string(screen));
}

// The roots of the connection's screens, in screen-number order.
std::vector<xcb_window_t> roots(xcb_connection_t* connection)
{
    std::vector<xcb_window_t> all;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem; xcb_screen_next(&it))
        all.push_back(it.data->root);
    return all;
}

} // namespace

bool composited(xcb_connection_t* connection, xcb_window_t window)
{
    const std::vector<xcb_window_t> all = roots(connection);
    // The root's index in the list is the screen number: a match at index 1 means screen 1.
    const auto screen = std::find(all.begin(), all.end(), rootOf(connection, window));
    if (screen == all.end())
        return false;
    const xcb_atom_t selection = selectionOfScreen(connection, static_cast<int>(screen - all.begin()));
    const auto owner = owned(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
    // A failed request gives no reply and counts as no manager.
    return owner && owner->owner != XCB_WINDOW_NONE;
}

CompositorWatch::CompositorWatch(xcb_connection_t* connection, std::function<void()> changed, QObject* parent)
    : QObject(parent), changed_(std::move(changed))
{
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
    // Without XFixes no filter is installed, and changed is never called.
    if (!xfixes || !xfixes->present)
        return;
    // A client states the version it speaks before its first XFixes request.
    std::free(
        xcb_xfixes_query_version_reply(connection, xcb_xfixes_query_version(connection, 1, 0), nullptr));
    // The X server assigns an extension's event numbers at run time, so the offset is added to the
    // base it reported.
    selectionNotify_ = xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;
    const std::vector<xcb_window_t> all = roots(connection);
    for (std::size_t screen = 0; screen < all.size(); ++screen) {
        const xcb_atom_t selection = selectionOfScreen(connection, static_cast<int>(screen));
        selections_.push_back(selection);
        // A client has one mask for a selection, and Qt asks for the same one on this connection.
        xcb_xfixes_select_selection_input(connection, all[screen], selection,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    }
    // The last request follows the last reply waited for, so it could otherwise stay in the output
    // buffer.
    xcb_flush(connection);
    // The base class's destructor removes the filter again.
    QCoreApplication::instance()->installNativeEventFilter(this);
}

bool CompositorWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks events another client sent with SendEvent, so it is masked off before
    // comparing.
    if ((event->response_type & ~0x80) != selectionNotify_ || selections_.empty())
        return false;
    const auto* notify = static_cast<const xcb_xfixes_selection_notify_event_t*>(message);
    // Queued, so that changed runs outside the event filter; a call still pending when the watch
    // is destroyed is dropped.
    if (std::find(selections_.begin(), selections_.end(), notify->selection) != selections_.end())
        QMetaObject::invokeMethod(this, changed_, Qt::QueuedConnection);
    // Qt keeps its own count of compositing managers from the same events.
    return false;
}

} // namespace pellora::host::x11
