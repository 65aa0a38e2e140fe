/*
 * Converts data limits between text and bytes, and works out where a billing cycle stands against
 * its limit. Reading splits the trimmed text into digits, an optional fraction and a unit from
 * kUnits, and scales them in integer arithmetic so that large limits stay exact. Writing tries
 * candidate texts through the reader and keeps the first that gives the same bytes, so a change to
 * what is accepted also changes what is written. The cycle functions reduce totals to counted
 * bytes and project those over the cycle. Nothing here keeps state between calls.
 */
#include "app/core/history/data_limit.h"

#include "app/parsers/unicode_trim.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace pellora::history {
namespace {

constexpr std::uint64_t kMaxBytes = std::numeric_limits<std::uint64_t>::max();
// Bounds the product in parseLimit: seven digits times a TB would still fit 64 bits, eight would
// not.
constexpr std::size_t kMaxDecimals = 6;

struct Unit
{
    std::string_view name;
    std::uint64_t bytes;
};

// Largest first.
constexpr std::array<Unit, 5> kUnits = {{
    {"TB", std::uint64_t{1} << 40},
    {"GB", std::uint64_t{1} << 30},
    {"MB", std::uint64_t{1} << 20},
    {"KB", std::uint64_t{1} << 10},
    {"B", 1},
}};

// Only `text` is folded, so `upper` must already be upper case. The lengths have to match too: "G"
// is not "GB". toupper is undefined for negative values, which bytes of non-ASCII text can be,
// hence the cast.
bool sameLetters(std::string_view text, std::string_view upper)
{
    return std::equal(text.begin(), text.end(), upper.begin(), upper.end(),
                      [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; });
}

std::optional<std::uint64_t> unitBytes(std::string_view name)
{
    for (const Unit& unit : kUnits) {
        if (sameLetters(name, unit.name))
            return unit.bytes;
    }
    return std::nullopt;
}

std::size_t digitsAt(std::string_view text, std::size_t from)
{
    std::size_t end = from;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;
    return end - from;
}

// from_chars reports a value beyond 64 bits as an error, so too many digits give nullopt instead
// of a wrapped number.
std::optional<std::uint64_t> decimal(std::string_view digits)
{
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

// to_chars ignores the locale, so the separator is the "." that parseLimit expects.
std::string fixed(double value, int decimals)
{
    std::array<char, 64> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                            std::chars_format::fixed, decimals);
    return error == std::errc() ? std::string(buffer.data(), end) : std::string();
}

} // namespace

std::optional<LimitCounting> parseLimitCounting(std::string_view text)
{
    text = trimUnicodeWhitespace(text);
    if (text == "total")
        return LimitCounting::Total;
    if (text == "received")
        return LimitCounting::Received;
    return std::nullopt;
}

std::string_view limitCountingText(LimitCounting counting)
{
    return counting == LimitCounting::Received ? "received" : "total";
}

std::optional<std::uint64_t> parseLimit(std::string_view text)
{
    text = trimUnicodeWhitespace(text);
    // A sign or a leading "." leaves no digits here, so "-5 GB" and ".5 GB" are refused.
    const std::size_t wholeDigits = digitsAt(text, 0);
    if (wholeDigits == 0)
        return std::nullopt;
    std::string_view fraction;
    std::size_t numberEnd = wholeDigits;
    if (numberEnd < text.size() && text[numberEnd] == '.') {
        fraction = text.substr(numberEnd + 1, digitsAt(text, numberEnd + 1));
        if (fraction.empty() || fraction.size() > kMaxDecimals)
            return std::nullopt;
        numberEnd += 1 + fraction.size();
    }
    const auto whole = decimal(text.substr(0, wholeDigits));
    // Everything after the number must be the unit: "1,5 GB" leaves ",5 GB", which matches none.
    const auto unit = unitBytes(trimUnicodeWhitespace(text.substr(numberEnd)));
    // Dividing first avoids an overflow in the product. For TB the quotient is 16777215, so
    // "16777216 TB", exactly 2^64 bytes, is refused.
    if (!whole || !unit || *whole > kMaxBytes / *unit)
        return std::nullopt;
    std::uint64_t bytes = *whole * *unit;
    if (!fraction.empty()) {
        // Below 10^6 times at most 2^40: well within 64 bits.
        std::uint64_t scale = 1;
        for (std::size_t i = 0; i < fraction.size(); ++i)
            scale *= 10;
        // Adding half the scale rounds to nearest: "0.3 KB" gives (3 * 1024 + 5) / 10 = 307.
        const std::uint64_t part = (*decimal(fraction) * *unit + scale / 2) / scale;
        // Rounding can pass the top by itself: "18446744073709551615.5 B" has a part of 1 and no
        // room left.
        if (part > kMaxBytes - bytes)
            return std::nullopt;
        bytes += part;
    }
    // Also catches fractions that round away, such as "0.4 B", so a parsed limit can be a divisor
    // in fractionUsed.
    if (bytes == 0)
        return std::nullopt;
    return bytes;
}

std::string limitText(std::uint64_t bytes)
{
    for (const Unit& unit : kUnits) {
        if (bytes < unit.bytes)
            continue;
        const double value = static_cast<double>(bytes) / static_cast<double>(unit.bytes);
        for (int decimals = 0; decimals <= 2; ++decimals) {
            const std::string text = fixed(value, decimals) + " " + std::string(unit.name);
            // The read-back decides, not the look of the text: for 1.5 TB, "2 TB" reads back as
            // other bytes and "1.5 TB" matches. Dropping this check would let rounded texts change
            // a limit when it is read again.
            if (parseLimit(text) == bytes)
                return text;
        }
    }
    // Reached by 0, which is below every unit, and by values too large for a double to hold
    // exactly.
    return std::to_string(bytes) + " B";
}

BillingSettings parseBillingSettings(std::string_view billingDay, std::string_view limit,
                                     std::string_view limitCounts)
{
    BillingSettings settings;
    settings.billingDay = BillingDay::parse(billingDay).value_or(BillingDay());
    settings.limitBytes = parseLimit(limit);
    settings.counting = parseLimitCounting(limitCounts).value_or(LimitCounting::Total);
    return settings;
}

std::uint64_t countedBytes(const UsageTotals& totals, LimitCounting counting)
{
    return counting == LimitCounting::Received ? totals.received : totals.received + totals.sent;
}

std::optional<std::uint64_t> pace(std::uint64_t used, const UtcRange& cycle, std::int64_t utcNow)
{
    // The cap makes a finished cycle's pace its own usage. A clock before the cycle gives a
    // negative value, which the next check turns into nullopt; that check also keeps zero out of
    // the division.
    const std::int64_t elapsed = std::min(utcNow - cycle.fromUtc, cycle.seconds());
    if (elapsed < kPaceSettleSeconds)
        return std::nullopt;
    // 10 GB used in 3 days of a 30-day cycle project to 100 GB. The product is taken in long
    // double because it can exceed 64 bits.
    const long double projected =
        std::round(static_cast<long double>(used) * cycle.seconds() / static_cast<long double>(elapsed));
    // Converting a floating value outside the integer's range is undefined, so it is capped before
    // the cast.
    if (projected >= static_cast<long double>(kMaxBytes))
        return kMaxBytes;
    return static_cast<std::uint64_t>(projected);
}

double fractionUsed(std::uint64_t used, std::uint64_t limit)
{
    return static_cast<double>(used) / static_cast<double>(limit);
}

CycleUsage cycleUsage(const UsageTotals& totals, const BillingSettings& settings, const UtcRange& cycle,
                      std::int64_t utcNow)
{
    const std::uint64_t used = countedBytes(totals, settings.counting);
    // Filled by position: pace and limit have the same type, so swapping them would still compile.
    return {used, pace(used, cycle, utcNow), settings.limitBytes};
}

} // namespace pellora::history
