#pragma once

#include <QString>

namespace pellora {

// $XDG_CONFIG_HOME/autostart/io.pellora.pellora.desktop, or its place under the platform's
// configuration folder.
QString autostartPath();

// Whether the autostart entry exists, whoever wrote it.
bool startsAtLogin();

// Writes (atomically) the entry that starts the running program with the session, or removes it.
// False, with one line on standard error, when that failed.
bool setStartsAtLogin(bool start);

} // namespace pellora
