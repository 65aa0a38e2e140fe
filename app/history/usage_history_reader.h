#pragma once

#include "app/core/history/local_calendar.h"
#include "app/core/history/usage_types.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pellora::history {

class SqliteConnection;
class SqliteStatement;

// An interface as the history holds it.
struct StoredInterface
{
    std::int64_t id = 0;
    InterfaceIdentity identity;
};

// The usage history opened read-only, for reports: it never writes, creates or moves anything.
// Reads throw SqliteError (damaged() for a damaged file).
class UsageHistoryReader final
{
public:
    enum class Opening {
        opened,
        absent,  // no history was ever kept
        damaged, // not a database, or one whose content is damaged
        newer,   // a schema version this program does not know
        failed,  // cannot be read (permissions, input/output)
    };

    UsageHistoryReader();
    ~UsageHistoryReader();

    Opening open(const QString& path);
    // Why open failed, in a few words.
    const std::string& error() const { return error_; }

    std::vector<StoredInterface> interfaces();
    // The first and last start of a stored quarter-hour or span, if any.
    std::optional<std::pair<std::int64_t, std::int64_t>> range(const std::vector<std::int64_t>& ids);
    // The quarter-hours of the interfaces that start in [fromUtc, untilUtc), added up.
    UsageTotals quarterTotals(std::int64_t fromUtc, std::int64_t untilUtc,
                              const std::vector<std::int64_t>& ids);
    // The catch-up spans of the interfaces; their keys are the interfaces' ids as text.
    std::vector<CatchUpSpan> spans(const std::vector<std::int64_t>& ids);
    // Each quarter-hour row of the interfaces, oldest first; its key is the interface's id as text.
    void forEachQuarter(const std::vector<std::int64_t>& ids,
                        const std::function<void(const UsageRow&)>& visit);

    // The minute rows of the interfaces that start in [fromUtc, untilUtc), oldest first; their keys are
    // the interfaces' ids as text.
    std::vector<UsageRow> minutes(std::int64_t fromUtc, std::int64_t untilUtc,
                                  const std::vector<std::int64_t>& ids);
    // The quarter-hours of the interfaces that start in [fromUtc, untilUtc) added up by local day, one
    // entry a day that holds a row, in date order.
    std::vector<DayUsage> quarterDays(std::int64_t fromUtc, std::int64_t untilUtc,
                                      const LocalCalendar& calendar, const std::vector<std::int64_t>& ids);
    // The catch-up spans of the interfaces that overlap [fromUtc, untilUtc) or are empty and start in it.
    std::vector<CatchUpSpan> spans(std::int64_t fromUtc, std::int64_t untilUtc,
                                   const std::vector<std::int64_t>& ids);

private:
    // The condition that picks the interfaces' rows: none where they are all the interfaces.
    std::string interfaceFilter(const std::vector<std::int64_t>& ids);

    std::unique_ptr<SqliteConnection> connection_;
    std::string error_;
    std::unique_ptr<SqliteStatement> totals_; // quarterTotals', prepared for totalsIds_
    std::vector<std::int64_t> totalsIds_;
    std::unique_ptr<SqliteStatement> days_; // quarterDays', prepared for daysIds_
    std::vector<std::int64_t> daysIds_;
};

// How far back a summary reaches: to the month of `since` at least, and further by whole months
// until it holds `days` days and `months` months with data, or the history begins.
struct SummaryReach
{
    QDate since;
    std::size_t days = 0;
    std::size_t months = 0;
};

// The local days of the interfaces' history as far back as reach asks, newest first: their
// quarter-hours by day, and their catch-up spans shared among the days they cover. Today is the day
// of utcNow.
UsageSummary readUsageSummary(UsageHistoryReader& reader, const std::vector<std::int64_t>& ids,
                              const LocalCalendar& calendar, std::int64_t utcNow, const SummaryReach& reach);

} // namespace pellora::history
