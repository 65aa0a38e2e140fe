#pragma once

#include "app/core/sampling/interface_reading.h"

#include <memory>
#include <optional>
#include <span>

namespace pellora {

// Reads the operating system's own 64-bit byte counters of every interface it lists, which of
// them the platform's rule would count, and what each moved since the last read (through
// InterfaceDeltas). Synchronous and quick; nullopt on any failure, a name listed twice included.
class SystemCounterReader
{
public:
    virtual ~SystemCounterReader() = default;
    // The interfaces in the system's order; the span and its names stay valid until the next read.
    virtual std::optional<std::span<const InterfaceReading>> read() = 0;
};

// The reader for the platform this build targets (one implementation is compiled in).
std::unique_ptr<SystemCounterReader> makeSystemCounterReader();

} // namespace pellora
