#pragma once

#include "app/sampling/counter_sample.h"

#include <memory>
#include <optional>

namespace pellora {

// Reads the operating system's own 64-bit interface byte counters, summed over the interfaces
// that carry real traffic. Synchronous and quick; nullopt on any failure.
class SystemCounterReader
{
  public:
    virtual ~SystemCounterReader() = default;
    virtual std::optional<CounterSample> read() = 0;
};

// The reader for the platform this build targets (one implementation is compiled in).
std::unique_ptr<SystemCounterReader> makeSystemCounterReader();

} // namespace pellora
