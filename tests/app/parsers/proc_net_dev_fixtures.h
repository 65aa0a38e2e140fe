#pragma once

#include <string>
#include <string_view>

namespace pellora::fixtures {

inline constexpr std::string_view kProcNetDevHeader =
    "Inter-|   Receive                                                |  Transmit\n"
    " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop fifo colls "
    "carrier compressed\n";

// One interface line as the kernel prints it ("%6s:%8llu %7llu ..."): names right-aligned in six
// columns, so long names or wide first counters run straight into the colon.
std::string procNetDevLine(std::string_view name, unsigned long long received, unsigned long long sent);

} // namespace pellora::fixtures
