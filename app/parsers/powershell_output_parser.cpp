/*
 * Turns the script's JSON output into one pair of byte counters. The text is checked as UTF-8,
 * trimmed and parsed, then readDocument takes a single object or sums an array, reading each
 * adapter through member and toInt64. A failure at any step passes up as nullopt, so a partial sum
 * is never returned.
 */
#include "app/parsers/powershell_output_parser.h"

#include "app/parsers/unicode_trim.h"
#include "app/parsers/utf8_validation.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>

namespace pellora {

namespace {

using nlohmann::json;

// Truncates toward zero; nullopt for non-numbers and values outside the int64 range.
std::optional<std::int64_t> toInt64(const json& value)
{
    // Must come before the is_number_integer test, which is also true for unsigned values: 2^63
    // would otherwise skip the range check and come out negative.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(number);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // -2^63 is exact in a double; 2^63 is the first value past the range.
        constexpr double kLowest = -9223372036854775808.0;
        constexpr double kPastHighest = 9223372036854775808.0;
        // The upper bound is exclusive because the int64 maximum, 2^63 - 1, has no exact double.
        // NaN needs isfinite, since both comparisons are false for it.
        if (!std::isfinite(number) || number < kLowest || number >= kPastHighest)
            return std::nullopt;
        return static_cast<std::int64_t>(number);
    }
    return std::nullopt;
}

std::optional<std::int64_t> member(const json& adapter, const char* name)
{
    const auto found = adapter.find(name);
    // A missing key is treated like a bad value, not as zero.
    if (found == adapter.end())
        return std::nullopt;
    return toInt64(*found);
}

std::optional<CounterSample> readAdapter(const json& adapter)
{
    if (!adapter.is_object())
        return std::nullopt;
    const auto received = member(adapter, "ReceivedBytes");
    if (!received)
        return std::nullopt;
    const auto sent = member(adapter, "SentBytes");
    if (!sent)
        return std::nullopt;
    return CounterSample{*received, *sent};
}

std::optional<CounterSample> readDocument(const json& document)
{
    if (document.is_object())
        return readAdapter(document);
    if (!document.is_array())
        return std::nullopt;
    // An empty array leaves this at zero for both counters, which is a valid sample and not a
    // failure.
    CounterSample total;
    for (const json& element : document) {
        const auto adapter = readAdapter(element);
        // The builtin returns true on overflow. One unreadable adapter or one overflowing sum
        // rejects the whole array, because a total lacking an adapter would look like a drop in
        // the counters.
        if (!adapter || __builtin_add_overflow(total.received, adapter->received, &total.received) ||
            __builtin_add_overflow(total.sent, adapter->sent, &total.sent))
            return std::nullopt;
    }
    return total;
}

} // namespace

std::optional<CounterSample> parsePowerShellOutput(std::string_view standardOutput,
                                                   std::string_view standardError)
{
    // Standard error is only checked for its encoding; whatever valid text it holds does not
    // affect the result.
    if (!isValidUtf8(standardOutput) || !isValidUtf8(standardError))
        return std::nullopt;
    const std::string_view text = trimUnicodeWhitespace(standardOutput);
    if (text.empty())
        return std::nullopt;
    try {
        // With exceptions off, a syntax error gives a discarded value instead of throwing, hence
        // the test that follows.
        const json document = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
        if (document.is_discarded())
            return std::nullopt;
        return readDocument(document);
    } catch (const std::exception&) {
        // Only allocation can fail here; a read that cannot be held yields no sample.
        return std::nullopt;
    }
}

} // namespace pellora
