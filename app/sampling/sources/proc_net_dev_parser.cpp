#include "app/sampling/sources/proc_net_dev_parser.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    return c >= '0' && c <= '9';
}

// Counters of up to 18 digits always fit int64; longer runs (leading zeros, or values near the top)
// take the exact path.
constexpr std::size_t kAlwaysFittingDigits = 18;
constexpr std::size_t kBlockSize = 64;

// Which bytes of a 64-byte block are decimal digits and which are blanks, bit i for byte i.
struct ByteClasses
{
    std::uint64_t digits = 0;
    std::uint64_t blanks = 0;
};

#if defined(__SSE2__)
// Bits 0-15 of the classes of 16 bytes.
ByteClasses classifySixteen(const char* bytes)
{
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    const __m128i fromZero = _mm_sub_epi8(chunk, _mm_set1_epi8('0'));
    const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(fromZero, _mm_set1_epi8(9)), fromZero);
    const __m128i blank =
        _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\t')));
    return {static_cast<std::uint16_t>(_mm_movemask_epi8(digit)),
            static_cast<std::uint16_t>(_mm_movemask_epi8(blank))};
}
#endif

ByteClasses classify(const char* block)
{
#if defined(__SSE2__)
    const ByteClasses a = classifySixteen(block);
    const ByteClasses b = classifySixteen(block + 16);
    const ByteClasses c = classifySixteen(block + 32);
    const ByteClasses d = classifySixteen(block + 48);
    return {a.digits | b.digits << 16 | c.digits << 32 | d.digits << 48,
            a.blanks | b.blanks << 16 | c.blanks << 32 | d.blanks << 48};
#else
    ByteClasses classes;
    for (std::size_t i = 0; i < kBlockSize; ++i) {
        classes.digits |= std::uint64_t(isDigit(block[i])) << i;
        classes.blanks |= std::uint64_t(isBlank(block[i])) << i;
    }
    return classes;
#endif
}

// std::popcount without a popcount instruction in the baseline x86-64 set would be a library call.
std::size_t countSetBits(std::uint64_t mask)
{
    mask -= (mask >> 1) & 0x5555'5555'5555'5555;
    mask = (mask & 0x3333'3333'3333'3333) + ((mask >> 2) & 0x3333'3333'3333'3333);
    mask = (mask + (mask >> 4)) & 0x0f0f'0f0f'0f0f'0f0f;
    return static_cast<std::size_t>((mask * 0x0101'0101'0101'0101) >> 56);
}

// The value of a run of at most kAlwaysFittingDigits digits, which cannot overflow.
std::int64_t shortRunValue(const char* digit, const char* end)
{
    std::int64_t value = 0;
    for (; digit != end && isDigit(*digit); ++digit)
        value = value * 10 + (*digit - '0');
    return value;
}

// True when the mask holds more than kAlwaysFittingDigits set bits in a row.
bool hasLongRun(std::uint64_t digits)
{
    // After each step bit i stays set only if the 2, 4, 8, 16, 18 and then 19 bits from i are set.
    digits &= digits >> 1;
    digits &= digits >> 2;
    digits &= digits >> 4;
    digits &= digits >> 8;
    digits &= digits >> 2;
    digits &= digits >> 1;
    return digits != 0;
}

// The offset of the nth (from 0) set bit of mask, which has more than n.
std::size_t nthSetBit(std::uint64_t mask, std::size_t n)
{
    for (; n != 0; --n)
        mask &= mask - 1;
    return static_cast<std::size_t>(std::countr_zero(mask));
}

// Reads the counters after a name's colon one at a time, exactly.
bool parseEachCounter(const char* next, const char* end, std::int64_t& received, std::int64_t& sent)
{
    std::size_t count = 0;
    while (true) {
        while (next != end && isBlank(*next))
            ++next;
        if (next == end)
            return count == kFieldCount;
        // from_chars would take a sign; a counter is digits alone.
        std::int64_t value = 0;
        if (count == kFieldCount || !isDigit(*next))
            return false;
        const auto [last, error] = std::from_chars(next, end, value);
        if (error != std::errc{} || (last != end && !isBlank(*last)))
            return false;
        if (count == kReceivedBytesField)
            received = value;
        else if (count == kSentBytesField)
            sent = value;
        ++count;
        next = last;
    }
}

// Reads the counters in [begin, end) after a name's colon, classifying 64 bytes at a time; blocks
// may look past end but never past limit, where the text ends. A line with a run of digits too long
// to be sure it fits goes to parseEachCounter.
bool parseCounters(const char* begin, const char* end, const char* limit, std::int64_t& received,
                   std::int64_t& sent)
{
    std::size_t fields = 0;
    std::size_t run = 0;           // digits reaching the start of the current block
    std::uint64_t digitBefore = 0; // 1 when the byte before the current block is a digit
    const char* receivedAt = nullptr;
    const char* sentAt = nullptr;
    std::array<char, kBlockSize> padded;
    for (const char* block = begin; block < end; block += kBlockSize) {
        const auto inLineSize = static_cast<std::size_t>(end - block);
        const std::uint64_t inLine =
            inLineSize >= kBlockSize ? ~std::uint64_t{0} : (std::uint64_t{1} << inLineSize) - 1;
        const char* bytes = block;
        if (static_cast<std::size_t>(limit - block) < kBlockSize) {
            padded.fill('\0');
            std::memcpy(padded.data(), block, static_cast<std::size_t>(limit - block));
            bytes = padded.data();
        }
        const ByteClasses classes = classify(bytes);
        const std::uint64_t digits = classes.digits & inLine;
        if ((digits | (classes.blanks & inLine)) != inLine)
            return false;

        const auto leading = static_cast<std::size_t>(std::countr_one(digits));
        if (run + leading > kAlwaysFittingDigits || hasLongRun(digits))
            return parseEachCounter(begin, end, received, sent);
        run = static_cast<std::size_t>(std::countl_one(digits));

        const std::uint64_t starts = digits & ~((digits << 1) | digitBefore);
        const auto count = static_cast<std::size_t>(countSetBits(starts));
        if (fields <= kReceivedBytesField && kReceivedBytesField < fields + count)
            receivedAt = block + nthSetBit(starts, kReceivedBytesField - fields);
        if (fields <= kSentBytesField && kSentBytesField < fields + count)
            sentAt = block + nthSetBit(starts, kSentBytesField - fields);
        fields += count;
        digitBefore = digits >> (kBlockSize - 1);
    }
    if (fields != kFieldCount)
        return false;
    received = shortRunValue(receivedAt, end);
    sent = shortRunValue(sentAt, end);
    return true;
}

bool parseInterfaceLine(std::string_view line, const char* limit, InterfaceCounters& counters)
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
    return parseCounters(line.data() + colon + 1, line.data() + line.size(), limit, counters.received,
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
    const char* const limit = text.data() + text.size();
    std::string_view line;
    while (!text.empty()) {
        if (!takeLine(text, line))
            return false; // the last line was cut short
        InterfaceCounters counters;
        if (!parseInterfaceLine(line, limit, counters))
            return false;
        interfaces.push_back(counters);
    }
    return true;
}

} // namespace pellora
