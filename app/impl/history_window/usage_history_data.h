#pragma once

#include "app/core/graph/graph_series.h"
#include "app/core/history/local_calendar.h"
#include "app/core/history/usage_types.h"
#include "app/impl/history/standard_history_module.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellora::history {

// Which interfaces the window adds up: every counted one (empty keys), or the ones named.
struct InterfaceFilter
{
    std::vector<std::string> keys; // InterfaceIdentity::key of each, empty for all
    bool operator==(const InterfaceFilter&) const = default;
};

// The stored history as the usage history window reads it: read-only, opened when the window
// opens and closed with it. Local days and billing cycles are those of the zone handed in.
class UsageHistoryData final
{
public:
    enum class Opening { opened, absent, damaged, failed };

    // Read through the history module that history hands out; by default the one beside the App
    // library.
    UsageHistoryData(QString databasePath, QTimeZone zone, int billingDay,
                     const HistoryModuleSource& history = standardHistoryModule());
    ~UsageHistoryData();

    Opening open();
    std::vector<InterfaceIdentity> interfaces();

    // The last 24 hours before utcNow from the minute rows (a point a minute; gaps where nothing
    // was measured).
    graph::GraphSeries day(std::int64_t utcNow, const InterfaceFilter& filter);
    // A bar a local day for a billing cycle: 0 the one holding utcNow, -1 the one before, ...
    graph::GraphSeries cycle(std::int64_t utcNow, int cyclesBack, const InterfaceFilter& filter);
    // A bar a local month for the twelve months up to and including utcNow's.
    graph::GraphSeries year(std::int64_t utcNow, const InterfaceFilter& filter);

    UsageTotals today(std::int64_t utcNow, const InterfaceFilter& filter);
    // The billing cycle holding utcNow: its first and last local dates and what it holds so far.
    struct CycleUsage
    {
        QDate first;
        QDate last;
        UsageTotals totals;
    };
    CycleUsage currentCycle(std::int64_t utcNow, const InterfaceFilter& filter);

private:
    struct Reading;
    std::unique_ptr<Reading> reading_;
};

} // namespace pellora::history
