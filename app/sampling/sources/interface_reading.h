#pragma once

#include <cstdint>
#include <string_view>

namespace pellora {

// One interface as the operating system lists it in one read.
struct InterfaceReading
{
    std::string_view name; // valid until the reader's next read
    // The system's own 64-bit counters, which may wrap.
    std::uint64_t received = 0;
    std::uint64_t sent = 0;
    // The platform's own rule counts it (that rule skips interfaces that have received nothing).
    bool automatic = false;
    // The system's index of the interface, which a rename keeps; 0 where the system gives none.
    int index = 0;
};

} // namespace pellora
