#pragma once

#include "app/core/history/billing_cycle.h"
#include "app/core/history/local_calendar.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pellora::history {

// What counts against the limit.
enum class LimitCounting {
    Total,    // received and sent
    Received, // received only
};

// "total" or "received"; else nullopt.
std::optional<LimitCounting> parseLimitCounting(std::string_view text);
std::string_view limitCountingText(LimitCounting counting);

// A limit's text: a number with up to six decimals after a ".", then a 1024-based unit B, KB, MB, GB
// or TB in any case ("50 GB", "500mb", "1.5 TB"), white space around and between allowed. The bytes are
// rounded to the nearest whole. nullopt for anything else: no unit, a sign, zero, or more bytes than
// 64 bits hold.
std::optional<std::uint64_t> parseLimit(std::string_view text);
// The shortest text parseLimit reads back as the same bytes, in the largest unit it fits, with at
// most two decimals: "50 GB", "1.5 TB", "500 MB", else whole bytes ("1000001 B").
std::string limitText(std::uint64_t bytes);

namespace billing_keys {
inline constexpr const char* kBillingDay = "history/billing_day";
inline constexpr const char* kLimit = "history/limit";
inline constexpr const char* kLimitCounts = "history/limit_counts";
} // namespace billing_keys

// The billing settings once each value has been checked on its own: one that is missing or wrong
// keeps its default (the 1st, no limit, total), the others still apply. An empty limit is none.
struct BillingSettings
{
    BillingDay billingDay;
    std::optional<std::uint64_t> limitBytes;
    LimitCounting counting = LimitCounting::Total;

    bool operator==(const BillingSettings&) const = default;
};
BillingSettings parseBillingSettings(std::string_view billingDay, std::string_view limit,
                                     std::string_view limitCounts);

// The bytes that count against the limit.
std::uint64_t countedBytes(const UsageTotals& totals, LimitCounting counting);

// No pace until the cycle has run this long: an average over less says little.
inline constexpr std::int64_t kPaceSettleSeconds = 3600;

// What the cycle comes to at its average so far: used × the cycle's seconds / the seconds from its
// first to now (at most the cycle's). nullopt before kPaceSettleSeconds have passed.
std::optional<std::uint64_t> pace(std::uint64_t used, const UtcRange& cycle, std::int64_t utcNow);

// used / limit, above 1 once over it; limit above 0.
double fractionUsed(std::uint64_t used, std::uint64_t limit);

// Where one cycle stands: its counted bytes, their pace and the limit, if any.
struct CycleUsage
{
    std::uint64_t used = 0;
    std::optional<std::uint64_t> pace;
    std::optional<std::uint64_t> limit;

    bool operator==(const CycleUsage&) const = default;
};

// The standing of a cycle at utcNow from its totals so far, counted as the settings say.
CycleUsage cycleUsage(const UsageTotals& totals, const BillingSettings& settings, const UtcRange& cycle,
                      std::int64_t utcNow);

} // namespace pellora::history
