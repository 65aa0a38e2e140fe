#pragma once

#include <string>
#include <string_view>

namespace pellora {

// The number text of a readout: scaled by the largest power of 1024 the value reaches, one decimal,
// always "." and no grouping, whatever the locale.
std::string formatValue(double bytesPerSecond);

// The unit text that matches formatValue's scaling: "GB/s", "MB/s", "KB/s" or "B/s".
std::string_view unitFor(double bytesPerSecond);

} // namespace pellora
