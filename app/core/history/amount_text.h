#pragma once

#include <cstdint>
#include <string>

namespace pellora::history {

// An amount of bytes in the readouts' scaling: the rate's number and unit without its "/s", e.g.
// "41.2 GB", "512.0 KB", "12.0 B".
std::string amountText(std::uint64_t bytes);

} // namespace pellora::history
