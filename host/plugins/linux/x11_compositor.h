#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace pellora::host::x11 {

// Whether a compositing manager runs on the window's screen: it owns that screen's
// _NET_WM_CM_S<number> selection.
bool composited(xcb_connection_t* connection, xcb_window_t window);

// Calls changed from the event loop whenever a compositing manager starts or stops on any screen
// of Qt's X connection, told by the XFixes extension, for as long as the watch lives.
class CompositorWatch final : public QObject, public QAbstractNativeEventFilter
{
public:
    CompositorWatch(xcb_connection_t* connection, std::function<void()> changed, QObject* parent);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::function<void()> changed_;
    std::uint8_t selectionNotify_ = 0;
    std::vector<xcb_atom_t> selections_;
};

} // namespace pellora::host::x11
