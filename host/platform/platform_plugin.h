#pragma once

namespace pellora::host {

// Picks the Qt platform plug-in where the session offers a better one than Qt's default, and how it
// puts frames on screen. Must run before the QApplication is created.
void choosePlatformPlugin();

} // namespace pellora::host
