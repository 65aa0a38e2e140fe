#include "app/parsers/proc_net_dev_parser.h"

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
    return static_cast<unsigned char>(c - '0') < 10;
}

// Reads the counters after a name's colon one at a time, exactly: the two byte counters as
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

// Reads a line (without its newline) a byte at a time: blanks, a name without blanks, a colon and
// the counters. This decides every line the quick path is unsure of.
bool parseLineExactly(std::string_view line, InterfaceCounters& counters)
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

// The quick path keeps a read of 500 interfaces under 100 µs: byte by byte alone they parsed in
// 75-100 µs of a 110-120 µs read, through it in 22 µs of a 40 µs one (sources_bench). With the few
// interfaces of a desktop it saves about 1 µs a read, under 0.1 % of the program's CPU.
constexpr std::size_t kBlockSize = 64;
// Counters of up to 18 digits always fit 64 bits; the quick path leaves longer runs (leading
// zeros, values near the top, or wide columns that are not read) to the exact one.
constexpr std::size_t kAlwaysFittingDigits = 18;

// Bit i set for each byte i of a 64-byte block that is a digit, or a blank.
struct ByteClasses
{
    std::uint64_t digits = 0;
    std::uint64_t blanks = 0;
};

#if defined(__SSE2__)
// The classes of 16 bytes, in bits 0-15: a digit is (byte - '0') <= 9 unsigned, and movemask packs
// one bit a byte.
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

// Where the name can end: the kernel's names are at most 15 bytes, padded to six at the left.
constexpr std::size_t kNameSpan = 16;

// The offset of the first colon or newline in the first kNameSpan bytes, or more when there is none.
std::size_t firstNameEnd(const char* bytes)
{
#if defined(__SSE2__)
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    const __m128i end =
        _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(':')), _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\n')));
    return static_cast<std::size_t>(std::countr_zero(static_cast<std::uint32_t>(_mm_movemask_epi8(end))));
#else
    std::size_t i = 0;
    while (i < kNameSpan && bytes[i] != ':' && bytes[i] != '\n')
        ++i;
    return i;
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

// Eight bytes as a number whose lowest byte is the first.
std::uint64_t loadEight(const char* bytes)
{
    std::uint64_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    if constexpr (std::endian::native == std::endian::big)
        value = __builtin_bswap64(value);
    return value;
}

// The value of the eight digits in bytes, the first in the lowest byte (less '0' from each).
std::uint64_t eightDigitsValue(std::uint64_t digits)
{
    digits = (digits * 10 + (digits >> 8)) & 0x00ff'00ff'00ff'00ff;   // pairs
    digits = (digits * 100 + (digits >> 16)) & 0x0000'ffff'0000'ffff; // fours
    return (digits * 10000 + (digits >> 32)) & 0xffff'ffff;
}

constexpr std::uint64_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// The value of the run of at most kAlwaysFittingDigits digits at digit, eight at a time. Only
// digits and blanks may follow it for the eight bytes past its end.
std::uint64_t runValue(const char* digit)
{
    std::uint64_t value = 0;
    while (true) {
        const std::uint64_t bytes = loadEight(digit);
        // Digits (0x30-0x39) have bit 4 set and blanks (0x20, 0x09) do not.
        const std::uint64_t blanks = ~bytes & 0x1010'1010'1010'1010;
        const auto length = blanks == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(blanks)) / 8;
        if (length == 0)
            return value;
        // Subtracting '0' borrows only from the bytes past the run, which the shift then drops.
        const std::uint64_t run = (bytes - 0x3030'3030'3030'3030) << (8 * (8 - length));
        value = value * kPowersOfTen[length] + eightDigitsValue(run);
        if (length < 8)
            return value;
        digit += 8;
    }
}

// Reads the line from begin, 64 bytes at a time: leading blanks, a name, the first colon, then
// digits and blanks up to the newline, where a counter starts at each digit after a non-digit.
// Returns the newline, or nullptr when the line is malformed or the quick path cannot be sure of
// it: a colon past the first 16 bytes, or a run of digits that might not fit. Blocks may look past
// the line but never past limit, where the text ends.
const char* parseLineQuickly(const char* begin, const char* limit, InterfaceCounters& counters)
{
    std::size_t fields = 0;
    std::size_t run = 0;           // digits reaching the start of the current block
    std::uint64_t digitBefore = 0; // 1 when the byte before the current block is a digit
    const char* receivedAt = nullptr;
    const char* sentAt = nullptr;
    std::array<char, kBlockSize> padded;
    for (const char* block = begin;; block += kBlockSize) {
        const char* bytes = block;
        if (static_cast<std::size_t>(limit - block) < kBlockSize) {
            // The bytes past limit are zeros, which end the line but are not its newline.
            padded.fill('\0');
            std::memcpy(padded.data(), block, static_cast<std::size_t>(limit - block));
            bytes = padded.data();
        }
        const bool first = block == begin;
        const ByteClasses classes = classify(bytes);
        std::uint64_t counterBytes = ~std::uint64_t{0};
        if (first) {
            // The name runs from the end of the leading blanks to the colon, with no blank in it;
            // a newline before any colon ends a line without one.
            const std::size_t colon = firstNameEnd(bytes);
            if (colon >= kNameSpan || bytes[colon] != ':')
                return nullptr;
            const auto name = static_cast<std::size_t>(std::countr_one(classes.blanks));
            if (name >= colon || (classes.blanks & ((std::uint64_t{1} << colon) - 1)) >> name != 0)
                return nullptr;
            counters.name = std::string_view(begin + name, colon - name);
            counterBytes = ~std::uint64_t{0} << colon << 1;
        }
        // The first byte that is neither a digit nor a blank ends the line.
        const std::uint64_t others = ~(classes.digits | classes.blanks) & counterBytes;
        const auto end = static_cast<std::size_t>(std::countr_zero(others));
        if (end < kBlockSize)
            counterBytes &= (std::uint64_t{1} << end) - 1;
        const std::uint64_t digits = classes.digits & counterBytes;
        const auto leading = static_cast<std::size_t>(std::countr_one(digits));
        if (run + leading > kAlwaysFittingDigits || hasLongRun(digits))
            return nullptr;
        run = static_cast<std::size_t>(std::countl_one(digits));

        const std::uint64_t starts = digits & ~((digits << 1) | digitBefore);
        const std::size_t count = countSetBits(starts);
        if (fields == kReceivedBytesField && count != 0)
            receivedAt = block + std::countr_zero(starts);
        if (fields <= kSentBytesField && kSentBytesField < fields + count)
            sentAt = block + nthSetBit(starts, kSentBytesField - fields);
        fields += count;
        digitBefore = digits >> (kBlockSize - 1);
        if (end < kBlockSize) {
            if (fields != kFieldCount || bytes[end] != '\n')
                return nullptr;
            // Neither counter is the last, so seven more follow each within the line.
            counters.received = runValue(receivedAt);
            counters.sent = runValue(sentAt);
            return block + end;
        }
    }
}

} // namespace

bool parseProcNetDev(std::string_view text, std::vector<InterfaceCounters>& interfaces)
{
    interfaces.clear();
    std::string_view first;
    std::string_view second;
    if (!takeLine(text, first) || !takeLine(text, second) || !isExpectedHeader(first, second))
        return false;
    const char* next = text.data();
    const char* const limit = text.data() + text.size();
    while (next != limit) {
        // The quick path is sure of nearly every line; the exact one decides the rest.
        InterfaceCounters& counters = interfaces.emplace_back();
        const char* newline = parseLineQuickly(next, limit, counters);
        if (newline == nullptr) {
            newline =
                static_cast<const char*>(std::memchr(next, '\n', static_cast<std::size_t>(limit - next)));
            if (newline == nullptr)
                return false; // the last line was cut short
            if (!parseLineExactly(std::string_view(next, static_cast<std::size_t>(newline - next)), counters))
                return false;
        }
        next = newline + 1;
    }
    return true;
}

} // namespace pellora
