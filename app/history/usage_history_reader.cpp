#include "app/history/usage_history_reader.h"

#include "app/history/sqlite_database.h"

#include <QFileInfo>

#include <map>
#include <set>

#include <string>

namespace pellora::history {
namespace {

std::string idList(const std::vector<std::int64_t>& ids)
{
    std::string list;
    for (const std::int64_t id : ids)
        list += (list.empty() ? "" : ",") + std::to_string(id);
    return "(" + list + ")";
}

} // namespace

UsageHistoryReader::UsageHistoryReader() = default;
UsageHistoryReader::~UsageHistoryReader() = default;

UsageHistoryReader::Opening UsageHistoryReader::open(const QString& path)
{
    if (!QFileInfo::exists(path))
        return Opening::absent;
    try {
        connection_ = std::make_unique<SqliteConnection>(path, SqliteConnection::Mode::readOnly);
        int version = 0;
        try {
            version = connection_->userVersion();
        } catch (const SqliteError& error) {
            // A read-only connection to a WAL database needs its shared-memory file, which it cannot
            // make in a folder it may not write; nothing can be writing there, so no locks are needed.
            if (error.damaged() || QFileInfo::exists(path + QStringLiteral("-wal")))
                throw;
            connection_ = std::make_unique<SqliteConnection>(path, SqliteConnection::Mode::immutable);
            version = connection_->userVersion();
        }
        if (version == 0)
            return Opening::absent;
        if (version > kUsageSchemaVersion)
            return Opening::newer;
        SqliteStatement(*connection_, "SELECT count(*) FROM interfaces").run();
        // Pages straight from the file's mapping, not copied through reads.
        connection_->execute("PRAGMA mmap_size = 1073741824");
        return Opening::opened;
    } catch (const SqliteError& error) {
        connection_.reset();
        error_ = error.what();
        return error.damaged() ? Opening::damaged : Opening::failed;
    }
}

std::vector<StoredInterface> UsageHistoryReader::interfaces()
{
    std::vector<StoredInterface> result;
    SqliteStatement statement(*connection_, "SELECT id, name, address FROM interfaces ORDER BY name, id");
    while (statement.step())
        result.push_back({statement.integer(0), {statement.text(1), statement.text(2)}});
    return result;
}

std::optional<std::pair<std::int64_t, std::int64_t>>
UsageHistoryReader::range(const std::vector<std::int64_t>& ids)
{
    // Quarter-hours in the primary key's order from either end, stopping at the first row.
    const std::string filter = interfaceFilter(ids);
    SqliteStatement statement(*connection_, "SELECT min(coalesce(q1, s1), coalesce(s1, q1)),"
                                            " max(coalesce(q2, s2), coalesce(s2, q2)) FROM (SELECT"
                                            " (SELECT start FROM quarters WHERE " +
                                                filter +
                                                " ORDER BY start LIMIT 1) AS q1,"
                                                " (SELECT start FROM quarters WHERE " +
                                                filter +
                                                " ORDER BY start DESC LIMIT 1) AS q2,"
                                                " (SELECT min(start) FROM spans WHERE " +
                                                filter + ") AS s1, (SELECT max(end) FROM spans WHERE " +
                                                filter + ") AS s2)");
    if (!statement.step() || statement.isNull(0))
        return std::nullopt;
    return std::pair{statement.integer(0), statement.integer(1)};
}

std::string UsageHistoryReader::interfaceFilter(const std::vector<std::int64_t>& ids)
{
    SqliteStatement count(*connection_, "SELECT count(*) FROM interfaces");
    if (count.step() && count.integer(0) == static_cast<std::int64_t>(ids.size()))
        return "1";
    return "interface IN " + idList(ids);
}

UsageTotals UsageHistoryReader::quarterTotals(std::int64_t fromUtc, std::int64_t untilUtc,
                                              const std::vector<std::int64_t>& ids)
{
    if (!totals_ || ids != totalsIds_) {
        // A range of the primary key (start, interface): each row read once, nothing sorted.
        totals_ = std::make_unique<SqliteStatement>(*connection_,
                                                    "SELECT sum(rx), sum(tx), sum(measured_ms) FROM quarters"
                                                    " WHERE start >= ?1 AND start < ?2 AND " +
                                                        interfaceFilter(ids));
        totalsIds_ = ids;
    }
    totals_->bind(1, fromUtc).bind(2, untilUtc);
    UsageTotals totals;
    if (totals_->step() && !totals_->isNull(0)) {
        totals = {static_cast<std::uint64_t>(totals_->integer(0)),
                  static_cast<std::uint64_t>(totals_->integer(1)), totals_->integer(2)};
    }
    totals_->reset();
    return totals;
}

std::vector<CatchUpSpan> UsageHistoryReader::spans(const std::vector<std::int64_t>& ids)
{
    std::vector<CatchUpSpan> result;
    SqliteStatement statement(*connection_,
                              "SELECT interface, start, end, rx, tx FROM spans WHERE interface IN " +
                                  idList(ids) + " ORDER BY start");
    while (statement.step()) {
        result.push_back({std::to_string(statement.integer(0)), statement.integer(1), statement.integer(2),
                          static_cast<std::uint64_t>(statement.integer(3)),
                          static_cast<std::uint64_t>(statement.integer(4))});
    }
    return result;
}

void UsageHistoryReader::forEachQuarter(const std::vector<std::int64_t>& ids,
                                        const std::function<void(const UsageRow&)>& visit)
{
    SqliteStatement statement(*connection_, "SELECT start, interface, rx, tx, measured_ms FROM quarters"
                                            " WHERE interface IN " +
                                                idList(ids) + " ORDER BY start, interface");
    UsageRow row;
    while (statement.step()) {
        row.startUtc = statement.integer(0);
        row.key = std::to_string(statement.integer(1));
        row.received = static_cast<std::uint64_t>(statement.integer(2));
        row.sent = static_cast<std::uint64_t>(statement.integer(3));
        row.measuredMs = statement.integer(4);
        visit(row);
    }
}

std::vector<UsageRow> UsageHistoryReader::minutes(std::int64_t fromUtc, std::int64_t untilUtc,
                                                  const std::vector<std::int64_t>& ids)
{
    // A range of the primary key (start, interface).
    SqliteStatement statement(*connection_, "SELECT start, interface, rx, tx, measured_ms FROM minutes"
                                            " WHERE start >= ?1 AND start < ?2 AND " +
                                                interfaceFilter(ids) + " ORDER BY start, interface");
    statement.bind(1, fromUtc).bind(2, untilUtc);
    std::vector<UsageRow> rows;
    while (statement.step()) {
        rows.push_back({statement.integer(0), std::to_string(statement.integer(1)),
                        static_cast<std::uint64_t>(statement.integer(2)),
                        static_cast<std::uint64_t>(statement.integer(3)), statement.integer(4)});
    }
    return rows;
}

std::vector<DayUsage> UsageHistoryReader::quarterDays(std::int64_t fromUtc, std::int64_t untilUtc,
                                                      const LocalCalendar& calendar,
                                                      const std::vector<std::int64_t>& ids)
{
    if (!days_ || ids != daysIds_) {
        // One pass over a range of the primary key for each stretch of one offset; the day number of a
        // row is its local time in whole days.
        days_ = std::make_unique<SqliteStatement>(
            *connection_,
            "SELECT (start + ?3) / 86400 AS day, sum(rx), sum(tx), sum(measured_ms) FROM quarters"
            " WHERE start >= ?1 AND start < ?2 AND " +
                interfaceFilter(ids) + " GROUP BY day ORDER BY day");
        daysIds_ = ids;
    }
    std::vector<DayUsage> result;
    for (const OffsetPeriod& period : calendar.periods(fromUtc, untilUtc)) {
        days_->bind(1, period.fromUtc).bind(2, period.untilUtc).bind(3, std::int64_t{period.offsetSeconds});
        while (days_->step()) {
            const UsageTotals totals{static_cast<std::uint64_t>(days_->integer(1)),
                                     static_cast<std::uint64_t>(days_->integer(2)), days_->integer(3)};
            const QDate date = dateOfDayNumber(days_->integer(0));
            if (!result.empty() && result.back().date == date)
                result.back().totals += totals;
            else
                result.push_back({date, totals});
        }
        days_->reset();
    }
    return result;
}

std::vector<CatchUpSpan> UsageHistoryReader::spans(std::int64_t fromUtc, std::int64_t untilUtc,
                                                   const std::vector<std::int64_t>& ids)
{
    std::vector<CatchUpSpan> result;
    SqliteStatement statement(*connection_, "SELECT interface, start, end, rx, tx FROM spans WHERE start < ?2"
                                            " AND (end > ?1 OR (end = start AND start >= ?1)) AND " +
                                                interfaceFilter(ids) + " ORDER BY start");
    statement.bind(1, fromUtc).bind(2, untilUtc);
    while (statement.step()) {
        result.push_back({std::to_string(statement.integer(0)), statement.integer(1), statement.integer(2),
                          static_cast<std::uint64_t>(statement.integer(3)),
                          static_cast<std::uint64_t>(statement.integer(4))});
    }
    return result;
}

UsageSummary readUsageSummary(UsageHistoryReader& reader, const std::vector<std::int64_t>& ids,
                              const LocalCalendar& calendar, std::int64_t utcNow, const SummaryReach& reach)
{
    const QDate today = calendar.dateOf(utcNow);
    const auto range = reader.range(ids);
    if (!range)
        return UsageSummary({}, today);
    std::map<QDate, UsageTotals> caughtUp;
    for (const CatchUpSpan& span : reader.spans(ids)) {
        for (const DayUsage& day : spreadOverDays(span, calendar))
            caughtUp[day.date] += day.totals;
    }

    // Newest first, so that the reading stops once it reaches far enough.
    std::vector<DayUsage> days;
    std::set<std::pair<int, int>> months;
    const auto ranges = dayRanges(calendar.periods(range->first, std::max(range->second, utcNow) + 1));
    for (auto day = ranges.rbegin(); day != ranges.rend(); ++day) {
        const QDate date = dateOfDayNumber(day->dayNumber);
        const bool monthStarts = date.day() == 1;
        UsageTotals totals = reader.quarterTotals(day->fromUtc, day->untilUtc, ids);
        if (const auto spans = caughtUp.find(date); spans != caughtUp.end())
            totals += spans->second;
        if (totals.holdsData()) {
            days.push_back({date, totals});
            months.insert({date.year(), date.month()});
        }
        if (monthStarts && date <= reach.since && days.size() >= reach.days && months.size() >= reach.months)
            break;
    }
    return UsageSummary(std::move(days), today);
}

} // namespace pellora::history
