/*
 * Builds the one-line text naming the counted adapters and giving the bytes received and sent
 * since the start.
 */
#include "app/meter/panel_details.h"

#include "app/meter/rate_format.h"

namespace pellora {
namespace {

std::string countedText(const std::optional<std::vector<std::string>>& counted)
{
    // An absent list and an empty one are opposites here: everything or nothing.
    if (!counted)
        return "all adapters";
    if (counted->empty())
        return "no interface";
    std::string text;
    for (const std::string& name : *counted) {
        if (!text.empty())
            text += ", ";
        text += name;
    }
    return text;
}

} // namespace

std::string formatBytes(std::int64_t bytes)
{
    const auto value = static_cast<double>(bytes);
    const std::string_view rateUnit = unitFor(value);
    // Cutting the last two characters leaves a byte unit only if the rate unit ends in a suffix
    // such as "/s".
    return formatValue(value) + " " + std::string(rateUnit.substr(0, rateUnit.size() - 2));
}

std::string panelDetails(const std::optional<std::vector<std::string>>& counted, CounterSample sinceStart)
{
    return "Counting " + countedText(counted) + " \u2014 since start \u2193 " +
           formatBytes(sinceStart.received) + " \u2191 " + formatBytes(sinceStart.sent);
}

} // namespace pellora
