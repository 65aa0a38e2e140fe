#include "app/impl/sampling/sources/system/system_counter_reader.h"

namespace pellora {

namespace {

// Platforms without a known counter interface: every read fails.
class UnavailableSystemCounterReader final : public SystemCounterReader
{
public:
    std::optional<std::span<const InterfaceReading>> read() override { return std::nullopt; }
};

} // namespace

std::unique_ptr<SystemCounterReader> makeSystemCounterReader()
{
    return std::make_unique<UnavailableSystemCounterReader>();
}

} // namespace pellora
