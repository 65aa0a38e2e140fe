// The /proc/net/dev parser on arbitrary text.
#include "app/parsers/proc_net_dev_parser.h"

#include "tests/fuzz/fuzz_check.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

// The name and the received and sent counters of an interface line, read the plain way: the name
// before the first colon, then the first and the ninth blank-separated counters.
pellora::InterfaceCounters plainReading(std::string_view line)
{
    const std::size_t colon = line.find(':');
    pellora::InterfaceCounters counters;
    counters.name = line.substr(0, colon);
    counters.name.remove_prefix(counters.name.find_first_not_of(" \t"));
    std::string_view rest = line.substr(colon + 1);
    for (int field = 0; field <= 8; ++field) {
        rest.remove_prefix(rest.find_first_not_of(" \t"));
        const std::size_t end = std::min(rest.find_first_of(" \t"), rest.size());
        std::uint64_t value = 0;
        const auto [last, error] = std::from_chars(rest.data(), rest.data() + end, value);
        if (field == 0 || field == 8) {
            // The byte counters of an accepted line are whole 64-bit numbers.
            PELLORA_FUZZ_CHECK(error == std::errc{} && last == rest.data() + end);
            (field == 0 ? counters.received : counters.sent) = value;
        }
        rest.remove_prefix(end);
    }
    return counters;
}

} // namespace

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
    }
    // Each line reads as the plain way reads it.
    std::string_view rest = text;
    for (int header = 0; header < 2; ++header)
        rest.remove_prefix(rest.find('\n') + 1);
    for (const pellora::InterfaceCounters& counters : interfaces) {
        const std::size_t newline = rest.find('\n');
        PELLORA_FUZZ_CHECK(newline != std::string_view::npos);
        PELLORA_FUZZ_CHECK(plainReading(rest.substr(0, newline)) == counters);
        rest.remove_prefix(newline + 1);
    }
    PELLORA_FUZZ_CHECK(rest.empty());
    // A reused vector is replaced, not appended to.
    std::vector<pellora::InterfaceCounters> again = interfaces;
    PELLORA_FUZZ_CHECK(pellora::parseProcNetDev(text, again));
    PELLORA_FUZZ_CHECK(again == interfaces);
    return 0;
}
