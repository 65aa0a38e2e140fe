#pragma once

namespace pellora::host {

// Whether the Qt platform that will be used can reach its display. Must run after
// choosePlatformPlugin and before the QApplication is created, which aborts without one.
bool graphicalSessionReachable();

} // namespace pellora::host
