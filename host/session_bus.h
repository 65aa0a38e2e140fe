#pragma once

namespace pellora::host {

// Where the session has no bus (no DBUS_SESSION_BUS_ADDRESS and no $XDG_RUNTIME_DIR/bus), tells
// libdbus so before anything connects: otherwise Qt and the appearance would have it start a bus,
// and the bus portals, that outlive pellora. Call before the QApplication is made.
void forgoAbsentSessionBus();

} // namespace pellora::host
