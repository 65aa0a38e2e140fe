// The /proc/net/dev parser on arbitrary text.
#include "app/sampling/sources/proc_net_dev_parser.h"

#include "tests/fuzz/fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<pellora::InterfaceCounters> interfaces;
    const bool parsed = pellora::parseProcNetDev(text, interfaces);
    if (!parsed)
        return 0;

    const std::less<const char*> before;
    for (const pellora::InterfaceCounters& counters : interfaces) {
        PELLORA_FUZZ_CHECK(!counters.name.empty());
        PELLORA_FUZZ_CHECK(counters.name.find_first_of(" \t:\n") == std::string_view::npos);
        // Names view the parsed text itself.
        PELLORA_FUZZ_CHECK(!before(counters.name.data(), text.data()));
        PELLORA_FUZZ_CHECK(!before(text.data() + text.size(), counters.name.data() + counters.name.size()));
        PELLORA_FUZZ_CHECK(counters.received >= 0 && counters.sent >= 0);
    }
    // A reused vector is replaced, not appended to.
    std::vector<pellora::InterfaceCounters> again = interfaces;
    PELLORA_FUZZ_CHECK(pellora::parseProcNetDev(text, again));
    PELLORA_FUZZ_CHECK(again == interfaces);
    return 0;
}
