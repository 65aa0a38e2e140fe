#pragma once

#include "app/core/history/billing_cycle.h"
#include "app/core/history/data_limit.h"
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

// The billing cycle holding now and the one before it, and where the current one stands.
struct CycleReport
{
    BillingSettings settings;
    BillingCycle current;
    BillingCycle previous;
    UsageTotals currentTotals;
    UsageTotals previousTotals;
    CycleUsage standing; // the current cycle's, counted as the settings say
    int daysLeft = 0;    // today included

    // Whether the text shows the cycles: once a billing day other than the 1st or a limit is set
    // (else they are the calendar months it shows anyway).
    bool shownInText() const;
};

// The cycles of a summary that reaches back to the previous cycle's first day.
CycleReport cycleReport(const UsageSummary& summary, const BillingSettings& settings,
                        const LocalCalendar& calendar, std::int64_t utcNow);

// Today, yesterday, the last 7 days (today and the 6 before), this month and last month, each with
// received, sent, total and the average rates over the measured time, in the panel's 1024-based
// units; then, where cycles.shownInText(), this cycle and last cycle the same way, their dates and
// days left, and with a limit what of it is used and the pace.
std::string usageText(const UsageSummary& summary, const UsageReportScope& scope, const CycleReport& cycles);

// One JSON object (version 1): the zone, the interfaces, today, the last 31 days that hold data
// and the last 25 months that hold data, newest first; rx is bytes received, tx bytes sent and
// seconds the measured seconds. Then "billing_day", "cycles" (this one and the one before, each
// with its first and last date and totals, the current one with "days_left") and "limit" (null
// without one, else its bytes, text and counting, the bytes used, their fraction and the pace, null
// in the cycle's first hour).
std::string usageJson(const UsageSummary& summary, const UsageReportScope& scope, const CycleReport& cycles);

// The CSV of quarter-hour rows: start_utc (ISO 8601, Z), interface (its name), rx, tx, seconds.
std::string usageCsvHeader();
std::string usageCsvLine(const UsageRow& row, const std::string& interfaceName);

// Measured seconds, rounded to the nearest.
std::int64_t wholeSeconds(std::int64_t measuredMs);

} // namespace pellora::history
