#pragma once

#include "app/core/history/local_calendar.h"
#include "app/core/history/usage_types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pellora::history {

// What a report covers: the zone its days are in (an IANA name) and the interfaces it adds up.
struct UsageReportScope
{
    std::string timeZone;
    std::vector<InterfaceIdentity> interfaces;
};

// Today, yesterday, the last 7 days (today and the 6 before), this month and last month, each with
// received, sent, total and the average rates over the measured time, in the panel's 1024-based
// units.
std::string usageText(const UsageSummary& summary, const UsageReportScope& scope);

// One JSON object (version 1): the zone, the interfaces, today, the last 31 days that hold data
// and the last 25 months that hold data, newest first; rx is bytes received, tx bytes sent and
// seconds the measured seconds.
std::string usageJson(const UsageSummary& summary, const UsageReportScope& scope);

// The CSV of quarter-hour rows: start_utc (ISO 8601, Z), interface (its name), rx, tx, seconds.
std::string usageCsvHeader();
std::string usageCsvLine(const UsageRow& row, const std::string& interfaceName);

// Measured seconds, rounded to the nearest.
std::int64_t wholeSeconds(std::int64_t measuredMs);

} // namespace pellora::history
