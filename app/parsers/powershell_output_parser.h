#pragma once

#include "app/parsers/counter_sample.h"

#include <optional>
#include <string_view>

namespace pellora {

// Reads the JSON that the adapter statistics script prints: one object or an array of objects,
// each with numeric "ReceivedBytes" and "SentBytes", summed over the array. Both streams must be
// valid UTF-8; any malformed, missing, non-numeric or out-of-range value yields nullopt.
std::optional<CounterSample> parsePowerShellOutput(std::string_view standardOutput,
                                                   std::string_view standardError);

} // namespace pellora
