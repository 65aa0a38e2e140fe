#include "app/core/settings/autostart_entry.h"

namespace pellora {
namespace {

// Characters that an Exec argument may hold only inside double quotes.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
// Inside double quotes these take a backslash before them.
constexpr std::string_view kEscapedInQuotes = "\"`$\\";

// An Exec argument's '%' doubled, so that it is no field code.
std::string withoutFieldCodes(std::string_view argument)
{
    std::string literal;
    for (const char c : argument) {
        literal += c;
        if (c == '%')
            literal += '%';
    }
    return literal;
}

} // namespace

std::string desktopStringValue(std::string_view text)
{
    std::string value;
    for (const char c : text) {
        if (c == '\\')
            value += "\\\\";
        else if (c == '\n')
            value += "\\n";
        else if (c == '\t')
            value += "\\t";
        else if (c == '\r')
            value += "\\r";
        else
            value += c;
    }
    return value;
}

std::string desktopExecArgument(std::string_view program)
{
    if (program.find_first_of(kReserved) == std::string_view::npos)
        return desktopStringValue(withoutFieldCodes(program));
    std::string quoted = "\"";
    for (const char c : program) {
        if (kEscapedInQuotes.find(c) != std::string_view::npos)
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    return desktopStringValue(withoutFieldCodes(quoted));
}

std::string autostartEntry(std::string_view program)
{
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=pellora\n"
           "TryExec=" +
           desktopStringValue(program) + "\n" + "Exec=" + desktopExecArgument(program) + "\n";
}

} // namespace pellora
