#pragma once

#include "app/core/history/data_limit.h"

#include <QDate>

#include <string>
#include <string_view>
#include <vector>

namespace pellora::history {

// The notifications about a cycle's limit, each sent at most once a cycle.
enum class UsageAlert {
    Reached80,  // 80 % of the limit used
    Reached100, // the whole limit used
    PaceOver,   // the pace first says the cycle will go over the limit
};

// Which alerts a cycle (by its first date) has had; the caller keeps it between runs as text.
struct AlertRecord
{
    QDate cycleFirst;
    bool reached80 = false;
    bool reached100 = false;
    bool paceOver = false;

    // "2026-03-15" followed by the fired ones, e.g. "2026-03-15 80 pace"; empty for no cycle.
    std::string toText() const;
    // toText's text; anything else is an empty record, which at worst sends a cycle's alerts again.
    static AlertRecord fromText(std::string_view text);

    bool operator==(const AlertRecord&) const = default;
};

struct AlertDecision
{
    std::vector<UsageAlert> send; // in the order above
    AlertRecord record;           // to keep in place of the old one

    bool operator==(const AlertDecision&) const = default;
};

// The alerts to send now for the cycle that begins on cycleFirst. A record of another cycle counts as
// empty. Reaching the limit sends only Reached100 and marks the other two as had: a jump past 80 %
// straight to 100 % says one thing. The pace alert goes only while under the limit. Without a limit
// nothing is sent, and what was had stays had, so a limit raised mid-cycle does not repeat them.
AlertDecision decideAlerts(QDate cycleFirst, const CycleUsage& usage, const AlertRecord& fired);

// The exit status of `pellora --usage --alert`.
enum class AlertExit {
    Under = 0,      // under the limit and on pace to stay so, or no limit
    Over = 1,       // the whole limit used
    OnPaceOver = 2, // under it, but the pace goes over
};
AlertExit alertExit(const CycleUsage& usage);

// The line `pellora --usage --alert` prints, e.g. "pellora: this cycle used 41.2 GB of 50.0 GB (82 %),
// on pace for 55.3 GB"; the percentage is rounded down, so 100 % means the limit is reached. Without a
// limit it ends ", no limit set"; before the cycle's first hour is out it has no pace.
std::string alertLine(const CycleUsage& usage);

} // namespace pellora::history
