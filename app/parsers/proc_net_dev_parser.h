#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pellora {

struct InterfaceCounters
{
    std::string_view name;      // views into the parsed text
    std::uint64_t received = 0; // the kernel's own 64-bit counters
    std::uint64_t sent = 0;

    friend bool operator==(const InterfaceCounters&, const InterfaceCounters&) = default;
};

// Parses the text of /proc/net/dev into interfaces, replacing their previous contents (the
// vector is reused so steady reads do not allocate). The two header lines must have the
// kernel's layout, every line must end in a newline, and each interface line must hold a name,
// a colon and 16 unsigned decimal counters; anything else returns false. Only the two byte
// counters are read, and they must fit in 64 bits; the other columns may hold any run of digits.
bool parseProcNetDev(std::string_view text, std::vector<InterfaceCounters>& interfaces);
// The names would outlive a temporary text.
bool parseProcNetDev(std::string&& text, std::vector<InterfaceCounters>& interfaces) = delete;

} // namespace pellora
