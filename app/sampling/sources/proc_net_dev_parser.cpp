#include "app/sampling/sources/proc_net_dev_parser.h"

#include <array>
#include <cstddef>
#include <limits>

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

bool parseCounter(std::string_view digits, std::int64_t& value)
{
    if (digits.empty())
        return false;
    std::int64_t result = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return false;
        if (__builtin_mul_overflow(result, 10, &result) || __builtin_add_overflow(result, c - '0', &result))
            return false;
    }
    value = result;
    return true;
}

bool parseInterfaceLine(std::string_view line, InterfaceCounters& counters)
{
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return false;
    std::string_view name = line.substr(0, colon);
    while (!name.empty() && isBlank(name.front()))
        name.remove_prefix(1);
    if (name.empty())
        return false;
    for (const char c : name) {
        if (isBlank(c))
            return false;
    }

    std::array<std::int64_t, kFieldCount> fields{};
    std::size_t count = 0;
    std::string_view rest = line.substr(colon + 1);
    while (true) {
        while (!rest.empty() && isBlank(rest.front()))
            rest.remove_prefix(1);
        if (rest.empty())
            break;
        std::size_t end = 0;
        while (end < rest.size() && !isBlank(rest[end]))
            ++end;
        if (count == kFieldCount || !parseCounter(rest.substr(0, end), fields[count]))
            return false;
        ++count;
        rest.remove_prefix(end);
    }
    if (count != kFieldCount)
        return false;
    counters = {name, fields[kReceivedBytesField], fields[kSentBytesField]};
    return true;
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
    while (!text.empty()) {
        if (!takeLine(text, line))
            return false; // the last line was cut short
        InterfaceCounters counters;
        if (!parseInterfaceLine(line, counters))
            return false;
        interfaces.push_back(counters);
    }
    return true;
}

} // namespace pellora
