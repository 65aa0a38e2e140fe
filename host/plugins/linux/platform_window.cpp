#include "host/plugins/platform_window.h"

#include "host/plugins/linux/x11_compositor.h"
#include "host/plugins/linux/x11_move.h"
#include "host/plugins/linux/x11_shape.h"
#include "host/plugins/linux/x11_window_state.h"

#include "host/plugins/rounded_rows.h"

#include <QGuiApplication>
#include <QWindow>

#include <optional>

namespace pellora::host::platform_window {
namespace {

// Qt's own connection when it runs on X11 (XWayland included), else nullptr.
xcb_connection_t* x11Connection()
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

std::vector<xcb_rectangle_t> toRectangles(const std::vector<QRect>& rows)
{
    std::vector<xcb_rectangle_t> rectangles;
    rectangles.reserve(rows.size());
    for (const QRect& rect : rows) {
        rectangles.push_back({static_cast<std::int16_t>(rect.x()), static_cast<std::int16_t>(rect.y()),
                              static_cast<std::uint16_t>(rect.width()),
                              static_cast<std::uint16_t>(rect.height())});
    }
    return rectangles;
}

// Whether a window is composed, as last asked (three round trips to the X server): asked again only
// for another window or once a compositing manager has started or stopped, so that the shapes sent
// as the panel changes cost none.
struct Composition
{
    xcb_window_t window = XCB_WINDOW_NONE;
    bool composited = false;
};
std::optional<Composition> knownComposition;

bool composited(xcb_connection_t* connection, xcb_window_t window)
{
    if (!knownComposition || knownComposition->window != window)
        knownComposition = Composition{window, x11::composited(connection, window)};
    return knownComposition->composited;
}

} // namespace

void prepare(QWidget&) {}

void applyState(QWindow& window, const WindowTraits& traits)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection || !window.handle())
        return;
    // A tool window is only a utility window here, which a taskbar may still list, and Qt's own
    // _NET_WM_STATE_ABOVE can be lost while the window manager takes the window: both states are
    // asked for here as well.
    const auto id = static_cast<xcb_window_t>(window.winId());
    x11::setNetWmState(connection, id, "_NET_WM_STATE_ABOVE", traits.alwaysOnTop, window.isVisible());
    x11::setNetWmState(connection, id, "_NET_WM_STATE_SKIP_TASKBAR", traits.skipTaskbar, window.isVisible());
}

void setShape(QWindow& window, const QRectF& area, double cornerRadius)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection || !window.handle())
        return;
    // The native window counts device pixels.
    const auto id = static_cast<xcb_window_t>(window.winId());
    const std::vector<xcb_rectangle_t> rows =
        toRectangles(roundedRectRows(area, cornerRadius, window.devicePixelRatio()));
    x11::setInputShape(connection, id, rows);
    // Without a compositing manager the X server shows a translucent window's pixels as they are,
    // transparent ones black.
    if (composited(connection, id))
        x11::clearBoundingShape(connection, id);
    else
        x11::setBoundingShape(connection, id, rows);
}

void watchComposition(QObject& owner, std::function<void()> changed)
{
    // Wayland compositors compose every window.
    if (xcb_connection_t* connection = x11Connection()) {
        new x11::CompositorWatch(
            connection,
            [changed = std::move(changed)] {
                knownComposition.reset();
                changed();
            },
            &owner);
    }
}

bool startMove(QWindow& window, QPointF pressedAt)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection || !window.handle())
        return window.startSystemMove();
    // Qt's own request names the pointer's last place, so the motion before it would be lost.
    const QPointF pressed = pressedAt * window.devicePixelRatio();
    return x11::startMove(connection, static_cast<xcb_window_t>(window.winId()),
                          QPoint(qRound(pressed.x()), qRound(pressed.y())));
}

} // namespace pellora::host::platform_window
