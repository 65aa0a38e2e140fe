/*
 * Reads the usage database for reports and for today's figures. open must have returned opened
 * before any query is made, as the queries use connection_ without a check. It turns errors into
 * an Opening and a text in error_, while the queries let SqliteError through to the caller.
 * Queries are limited by interface ids, which also come back as the key of rows and spans. Time
 * ranges include their start and exclude their end. quarterDays is built on quarterTotals, which
 * keeps its prepared statement from one call to the next.
 */
#include "app/history/usage_history_reader.h"

#include "app/history/sqlite_database.h"

#include <QFileInfo>

#include <string>

namespace pellora::history {
namespace {

// Makes the right side of an IN, such as "(3,7)". No ids give "()", which SQLite accepts and which
// matches nothing.
std::string idList(const std::vector<std::int64_t>& ids)
{
    std::string list;
    for (const std::int64_t id : ids)
        list += (list.empty() ? "" : ",") + std::to_string(id);
    return "(" + list + ")";
}

} // namespace

// The use matters in open alone, which allows a report a mapping of up to 1 GiB and otherwise sets
// a page cache of 64 KiB; SQLite reads a negative cache_size as KiB.
UsageHistoryReader::UsageHistoryReader(ReaderUse use) : use_(use) {}
// Defined where both SQLite types are complete. Members go in reverse order, so totals_ is
// finalized before connection_ closes.
UsageHistoryReader::~UsageHistoryReader() = default;

// Tries a connection that could write, then a read-only one, then an immutable one, each when the
// one before cannot be used. Damage ends the attempts at once, as another mode would meet the same
// file.
UsageHistoryReader::Opening UsageHistoryReader::open(const QString& path)
{
    if (!QFileInfo::exists(path))
        return Opening::absent;
    try {
        try {
            // Only a connection that could write removes the -wal and -shm files when it is the
            // last to close; query_only keeps it from writing.
            connection_ = std::make_unique<SqliteConnection>(path, SqliteConnection::Mode::readWrite);
            connection_->execute("PRAGMA query_only = ON");
        } catch (const SqliteError& error) {
            if (error.damaged())
                throw;
            connection_ = std::make_unique<SqliteConnection>(path, SqliteConnection::Mode::readOnly);
        }
        // SQLite puts off reading the file until the first query, so trouble with a WAL database's
        // shared memory shows here rather than when connecting.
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
        // Version 0 is a database in which no schema version has been set, such as a file just
        // created and not migrated yet. It holds no history to report, the same as no file.
        if (version == 0)
            return Opening::absent;
        if (version > kUsageSchemaVersion)
            return Opening::newer;
        // Reads a real table while errors still become an Opening, so that a file without the
        // expected tables fails here and not in the middle of a report.
        SqliteStatement(*connection_, "SELECT count(*) FROM interfaces").run();
        // A report's pages straight from the file's mapping, not copied through reads; the few rows
        // of today through a cache that keeps little.
        connection_->execute(use_ == ReaderUse::report ? "PRAGMA mmap_size = 1073741824"
                                                       : "PRAGMA cache_size = -64");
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
    // The id settles the order of interfaces with the same name, so the list comes out the same
    // each time.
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
    // SQLite's two-argument min and max give NULL if either side is NULL, so each side falls back
    // on the other. With a first quarter at 1800 and no spans, the start is min(1800, 1800). With
    // neither, the result is NULL and nothing is returned. The upper end is the later of the last
    // quarter's start, not its end, and the last span's end.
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

// Returns "1", a condition that is true for all rows, when as many ids are asked for as there are
// interfaces. With three stored, {1,2,3} gives "1" and {1,3} gives "interface IN (1,3)". Just the
// number is compared, so the ids must be distinct and come from this database.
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
    // The ids are part of the SQL text, so other ids need a new statement; the times are bound, so
    // calls that differ in them alone reuse it.
    if (!totals_ || ids != totalsIds_) {
        // A range of the primary key (start, interface): each row read once, nothing sorted.
        totals_ = std::make_unique<SqliteStatement>(*connection_,
                                                    "SELECT sum(rx), sum(tx), sum(measured_ms) FROM quarters"
                                                    " WHERE start >= ?1 AND start < ?2 AND " +
                                                        interfaceFilter(ids));
        // Set after the statement is made: if preparing throws, the old statement and its ids
        // still belong together.
        totalsIds_ = ids;
    }
    totals_->bind(1, fromUtc).bind(2, untilUtc);
    UsageTotals totals;
    // A sum over no rows is one row of NULLs, which leaves the totals at their defaults.
    if (totals_->step() && !totals_->isNull(0)) {
        totals = {static_cast<std::uint64_t>(totals_->integer(0)),
                  static_cast<std::uint64_t>(totals_->integer(1)), totals_->integer(2)};
    }
    // Ends the read and lets the next call bind new times to the kept statement.
    totals_->reset();
    return totals;
}

// Gives the spans of these interfaces from the whole history, oldest first.
std::vector<CatchUpSpan> UsageHistoryReader::spans(const std::vector<std::int64_t>& ids)
{
    std::vector<CatchUpSpan> result;
    SqliteStatement statement(*connection_,
                              "SELECT interface, start, end, rx, tx FROM spans WHERE interface IN " +
                                  idList(ids) + " ORDER BY start");
    while (statement.step()) {
        // The key is the interface's id as text, such as "7", and not the identity key that the
        // store is given when writing.
        result.push_back({std::to_string(statement.integer(0)), statement.integer(1), statement.integer(2),
                          static_cast<std::uint64_t>(statement.integer(3)),
                          static_cast<std::uint64_t>(statement.integer(4))});
    }
    return result;
}

// Hands over the rows one at a time, so the whole history is never held in memory. Rows of one
// quarter-hour come together, ordered by interface.
void UsageHistoryReader::forEachQuarter(const std::vector<std::int64_t>& ids,
                                        const std::function<void(const UsageRow&)>& visit)
{
    SqliteStatement statement(*connection_, "SELECT start, interface, rx, tx, measured_ms FROM quarters"
                                            " WHERE interface IN " +
                                                idList(ids) + " ORDER BY start, interface");
    // The same row object is refilled for each call, so visit must copy what it wants to keep
    // beyond its return.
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
    // A minute that starts at untilUtc is left out, so adjoining ranges do not return it twice.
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
    // A range of the primary key a day: nothing sorted, as grouping would.
    std::vector<DayUsage> result;
    // The ids stay the same through the loop, so quarterTotals prepares its statement at most once
    // and just binds new times for each day.
    for (const DayRange& day : dayRanges(calendar.periods(fromUtc, untilUtc))) {
        const UsageTotals totals = quarterTotals(day.fromUtc, day.untilUtc, ids);
        // Days without data are left out, so the result can have gaps between its dates.
        if (totals.holdsData())
            result.push_back({dateOfDayNumber(day.dayNumber), totals});
    }
    return result;
}

std::vector<CatchUpSpan> UsageHistoryReader::spans(std::int64_t fromUtc, std::int64_t untilUtc,
                                                   const std::vector<std::int64_t>& ids)
{
    std::vector<CatchUpSpan> result;
    // Picks spans that overlap the range and returns them whole, not cut to it. For 100 to 200, a
    // span from 190 to 300 is in and one from 50 to 100 is out, as it ends where the range begins.
    // A span of no length, such as 100 to 100, overlaps nothing and is therefore picked by its
    // start.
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

} // namespace pellora::history
