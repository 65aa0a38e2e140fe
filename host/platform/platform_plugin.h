#pragma once

namespace pellora::host {

// Picks the Qt platform plug-in to start on, one whose display answers, and how it puts frames on
// screen. False where none can start: Qt, left to itself, would abort. Must run before the
// QApplication is created.
bool choosePlatformPlugin();

} // namespace pellora::host
