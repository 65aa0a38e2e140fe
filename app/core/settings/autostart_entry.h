#pragma once

#include <string>
#include <string_view>

namespace pellora {

// text as a desktop entry's string value: '\', newline, tab and carriage return escaped.
std::string desktopStringValue(std::string_view text);

// program as one argument of a desktop entry's Exec key: quoted, with the characters that need it
// escaped, when it holds a reserved character; written as the key's string value ('\' doubled,
// '%' doubled so that it is no field code).
std::string desktopExecArgument(std::string_view program);

// The XDG autostart entry that starts program with the session; program is also its TryExec, so that
// a session ignores the entry once the program is gone.
std::string autostartEntry(std::string_view program);

} // namespace pellora
