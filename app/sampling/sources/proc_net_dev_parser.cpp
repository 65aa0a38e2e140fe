#include "app/sampling/sources/proc_net_dev_parser.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <system_error>

namespace pellora {

namespace {

constexpr std::size_t kFieldCount = 16;
constexpr std::size_t kReceivedBytesField = 0;
constexpr std::size_t kSentBytesField = 8;
constexpr std::size_t kColumnsPerDirection = 8;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimBlanks(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Splits off the next line without its newline; false when no complete line is left.
bool takeLine(std::string_view& text, std::string_view& line)
{
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos)
        return false;
    line = text.substr(0, end);
    text.remove_prefix(end + 1);
    return true;
}

// Splits text at its next '|'; the last piece takes the rest.
std::string_view takeColumn(std::string_view& text)
{
    const std::size_t bar = text.find('|');
    const std::string_view column = text.substr(0, bar);
    text = bar == std::string_view::npos ? std::string_view{} : text.substr(bar + 1);
    return column;
}

// Counts the blank-separated words of a column group and checks that the first is "bytes".
bool isDirectionColumns(std::string_view group)
{
    std::size_t words = 0;
    bool firstIsBytes = false;
    for (std::size_t i = 0; i < group.size();) {
        if (isBlank(group[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < group.size() && !isBlank(group[end]))
            ++end;
        if (words == 0)
            firstIsBytes = group.substr(i, end - i) == "bytes";
        ++words;
        i = end;
    }
    return firstIsBytes && words == kColumnsPerDirection;
}

// "Inter-|   Receive   |  Transmit" then " face |bytes packets ...|bytes packets ...".
bool isExpectedHeader(std::string_view first, std::string_view second)
{
    if (takeColumn(first) != "Inter-" || trimBlanks(takeColumn(first)) != "Receive" ||
        trimBlanks(first) != "Transmit")
        return false;
    if (trimBlanks(takeColumn(second)) != "face")
        return false;
    const std::string_view receive = takeColumn(second);
    return second.find('|') == std::string_view::npos && isDirectionColumns(receive) &&
           isDirectionColumns(second);
}

bool isDigit(char c)
{
    return static_cast<unsigned char>(c - '0') < 10;
}

// Reads the counters after a name's colon one at a time: the two byte counters as
// unsigned 64-bit values, the others only as runs of digits of any length, never read.
bool parseEachCounter(const char* next, const char* end, std::uint64_t& received, std::uint64_t& sent)
{
    std::size_t count = 0;
    while (true) {
        while (next != end && isBlank(*next))
            ++next;
        if (next == end)
            return count == kFieldCount;
        // from_chars would take a sign; a counter is digits alone.
        if (count == kFieldCount || !isDigit(*next))
            return false;
        const char* last = next;
        if (count == kReceivedBytesField || count == kSentBytesField) {
            const auto [stop, error] =
                std::from_chars(next, end, count == kReceivedBytesField ? received : sent);
            if (error != std::errc{})
                return false;
            last = stop;
        } else {
            while (last != end && isDigit(*last))
                ++last;
        }
        if (last != end && !isBlank(*last))
            return false;
        ++count;
        next = last;
    }
}

// Reads a line (without its newline): blanks, a name without blanks, a colon and the counters.
bool parseLine(std::string_view line, InterfaceCounters& counters)
{
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return false;
    std::string_view name = line.substr(0, colon);
    while (!name.empty() && isBlank(name.front()))
        name.remove_prefix(1);
    if (name.empty() || std::any_of(name.begin(), name.end(), isBlank))
        return false;
    counters.name = name;
    return parseEachCounter(line.data() + colon + 1, line.data() + line.size(), counters.received,
                            counters.sent);
}

} // namespace

bool parseProcNetDev(std::string_view text, std::vector<InterfaceCounters>& interfaces)
{
    interfaces.clear();
    std::string_view first;
    std::string_view second;
    if (!takeLine(text, first) || !takeLine(text, second) || !isExpectedHeader(first, second))
        return false;
    std::string_view line;
    while (takeLine(text, line)) {
        if (!parseLine(line, interfaces.emplace_back()))
            return false;
    }
    // Anything left is a last line cut short.
    return text.empty();
}

} // namespace pellora
