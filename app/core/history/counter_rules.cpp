/*
 * Judges what interface counters say about traffic, and works out what moved while no history was
 * being recorded. catchUpSpans pairs current readings with saved ones by interface key and
 * measures them with counterGrowth inside one boot, or takes the whole counter after a reboot. The
 * functions keep no state.
 */
#include "app/core/history/counter_rules.h"

#include "app/core/sampling/throughput_rates.h"

#include <algorithm>

namespace pellora::history {
namespace {

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

} // namespace

std::uint64_t counterGrowth(std::uint64_t previous, std::uint64_t current)
{
    // A counter that went down has started again from 0, so from 1000 to 300 the growth is 300;
    // plain unsigned subtraction would wrap to a huge number.
    return current >= previous ? current - previous : current;
}

bool exceedsLink(std::uint64_t delta, double seconds, std::optional<double> linkMegabitsPerSecond)
{
    // A link of 1000 Mbit/s allows 1.5 * 1000 * 1e6 / 8 = 187,500,000 bytes a second. A missing or
    // non-positive speed falls back to kRateCeiling.
    const double bytesPerSecond = linkMegabitsPerSecond && *linkMegabitsPerSecond > 0
                                      ? 1.5 * *linkMegabitsPerSecond * 1e6 / 8
                                      : kRateCeiling;
    return static_cast<double>(delta) > bytesPerSecond * std::max(seconds, 0.0);
}

bool isPermanentAddress(std::string_view addrAssignType)
{
    return trimmed(addrAssignType) == "0";
}

std::vector<CatchUpSpan> catchUpSpans(const std::optional<SavedCounters>& saved, std::string_view bootId,
                                      std::span<const CounterReading> now, std::int64_t utcNow)
{
    std::vector<CatchUpSpan> spans;
    // Saved without a boot: history stopped being kept then, and what moved since is not counted.
    if (!saved || saved->bootId.empty())
        return spans;
    const bool sameBoot = saved->bootId == bootId;
    for (const CounterReading& reading : now) {
        const auto before = std::find_if(saved->counters.begin(), saved->counters.end(),
                                         [&](const CounterReading& savedReading) {
                                             return savedReading.interface.key() == reading.interface.key();
                                         });
        // If the clock was set back since the save, the span has zero length and does not end
        // before it starts.
        CatchUpSpan span{reading.interface.key(), saved->savedAtUtc, std::max(utcNow, saved->savedAtUtc)};
        // Counters restart at boot, so after a reboot the full reading counts, even for an
        // interface that was not saved. Within the same boot an interface without a saved reading
        // gets no figures, as its earlier traffic cannot be told apart.
        if (!sameBoot) {
            span.received = reading.received;
            span.sent = reading.sent;
        } else if (before != saved->counters.end()) {
            span.received = counterGrowth(before->received, reading.received);
            span.sent = counterGrowth(before->sent, reading.sent);
        }
        if (span.received > 0 || span.sent > 0)
            spans.push_back(std::move(span));
    }
    return spans;
}

} // namespace pellora::history
