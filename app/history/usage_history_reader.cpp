#include "app/history/usage_history_reader.h"

#include "app/history/sqlite_database.h"

#include <QFileInfo>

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
        const int version = connection_->userVersion();
        if (version == 0)
            return Opening::absent;
        if (version > kUsageSchemaVersion)
            return Opening::newer;
        SqliteStatement(*connection_, "SELECT count(*) FROM interfaces").run();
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
    const std::string where = " WHERE interface IN " + idList(ids);
    SqliteStatement statement(*connection_, "SELECT min(first), max(last) FROM ("
                                            "SELECT min(start) AS first, max(start) AS last FROM quarters" +
                                                where + " UNION ALL SELECT min(start), max(end) FROM spans" +
                                                where + ")");
    if (!statement.step() || statement.isNull(0))
        return std::nullopt;
    return std::pair{statement.integer(0), statement.integer(1)};
}

std::vector<DayUsage> UsageHistoryReader::dailyUsage(const std::vector<OffsetPeriod>& periods,
                                                     const std::vector<std::int64_t>& ids)
{
    std::vector<DayUsage> days;
    SqliteStatement statement(*connection_,
                              "SELECT (start + ?1) / 86400 AS day, sum(rx), sum(tx), sum(measured_ms)"
                              " FROM quarters WHERE start >= ?2 AND start < ?3 AND interface IN " +
                                  idList(ids) + " GROUP BY day");
    for (const OffsetPeriod& period : periods) {
        statement.bind(1, period.offsetSeconds).bind(2, period.fromUtc).bind(3, period.untilUtc);
        while (statement.step()) {
            days.push_back({dateOfDayNumber(statement.integer(0)),
                            {static_cast<std::uint64_t>(statement.integer(1)),
                             static_cast<std::uint64_t>(statement.integer(2)), statement.integer(3)}});
        }
        statement.reset();
    }
    return days;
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

UsageSummary readUsageSummary(UsageHistoryReader& reader, const std::vector<std::int64_t>& ids,
                              const LocalCalendar& calendar, std::int64_t utcNow)
{
    std::vector<DayUsage> days;
    if (const auto range = reader.range(ids)) {
        // The last quarter-hour's first second is in range when the periods run one past it.
        days = reader.dailyUsage(calendar.periods(range->first, range->second + 1), ids);
        for (const CatchUpSpan& span : reader.spans(ids)) {
            for (DayUsage& day : spreadOverDays(span, calendar))
                days.push_back(std::move(day));
        }
    }
    return UsageSummary(std::move(days), calendar.dateOf(utcNow));
}

} // namespace pellora::history
