#pragma once

#include <cstdint>
#include <string_view>

namespace pellora {

// One interface as the operating system lists it in one read, with what it moved since the
// reader's last read (see InterfaceDeltas): per read, the list of (name, index, receivedDelta,
// sentDelta) is each interface's own traffic, for any consumer.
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
    // The last read listed the same interface (this name and index); otherwise both deltas are 0.
    bool continued = false;
    // What each counter grew by since the last read; 0 where it fell.
    std::uint64_t receivedDelta = 0;
    std::uint64_t sentDelta = 0;
};

} // namespace pellora
