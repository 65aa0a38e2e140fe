#pragma once

#include "app/core/history/local_calendar.h"
#include "app/core/history/usage_types.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace pellora::history {

// A read of the usage history that failed; damaged() where the file is not a database or its
// content is damaged.
class UsageReadError : public std::runtime_error
{
public:
    UsageReadError(const std::string& what, bool damaged) : std::runtime_error(what), damaged_(damaged) {}
    bool damaged() const { return damaged_; }

private:
    bool damaged_;
};

// An interface as the history holds it.
struct StoredInterface
{
    std::int64_t id = 0;
    InterfaceIdentity identity;
};

// What a reader is for: the whole history (a report), read through a mapping of the file, or a few
// recent rows (the running meter's today), read through a small cache.
enum class ReaderUse { report, recent };

// The usage history opened for reports: it never writes, creates or moves anything. Reads throw
// UsageReadError. UsageHistoryReader is the real one.
class UsageReader
{
public:
    enum class Opening {
        opened,
        absent,  // no history was ever kept
        damaged, // not a database, or one whose content is damaged
        newer,   // a schema version this program does not know
        failed,  // cannot be read (permissions, input/output)
    };

    virtual ~UsageReader() = default;

    virtual Opening open(const QString& path) = 0;
    // Why open failed, in a few words.
    virtual const std::string& error() const = 0;

    virtual std::vector<StoredInterface> interfaces() = 0;
    // The first and last start of a stored quarter-hour or span, if any.
    virtual std::optional<std::pair<std::int64_t, std::int64_t>>
    range(const std::vector<std::int64_t>& ids) = 0;
    // The quarter-hours of the interfaces that start in [fromUtc, untilUtc), added up.
    virtual UsageTotals quarterTotals(std::int64_t fromUtc, std::int64_t untilUtc,
                                      const std::vector<std::int64_t>& ids) = 0;
    // The catch-up spans of the interfaces; their keys are the interfaces' ids as text.
    virtual std::vector<CatchUpSpan> spans(const std::vector<std::int64_t>& ids) = 0;
    // Each quarter-hour row of the interfaces, oldest first; its key is the interface's id as text.
    virtual void forEachQuarter(const std::vector<std::int64_t>& ids,
                                const std::function<void(const UsageRow&)>& visit) = 0;
    // The minute rows of the interfaces that start in [fromUtc, untilUtc), oldest first; their keys are
    // the interfaces' ids as text.
    virtual std::vector<UsageRow> minutes(std::int64_t fromUtc, std::int64_t untilUtc,
                                          const std::vector<std::int64_t>& ids) = 0;
    // The quarter-hours of the interfaces that start in [fromUtc, untilUtc) added up by local day, one
    // entry a day that holds a row, in date order.
    virtual std::vector<DayUsage> quarterDays(std::int64_t fromUtc, std::int64_t untilUtc,
                                              const LocalCalendar& calendar,
                                              const std::vector<std::int64_t>& ids) = 0;
    // The catch-up spans of the interfaces that overlap [fromUtc, untilUtc) or are empty and start in it.
    virtual std::vector<CatchUpSpan> spans(std::int64_t fromUtc, std::int64_t untilUtc,
                                           const std::vector<std::int64_t>& ids) = 0;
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
UsageSummary readUsageSummary(UsageReader& reader, const std::vector<std::int64_t>& ids,
                              const LocalCalendar& calendar, std::int64_t utcNow, const SummaryReach& reach);

} // namespace pellora::history
