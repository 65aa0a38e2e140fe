/*
 * Fills a usage database with the same rows on every run, since all times derive from one fixed
 * moment. The store writes first, because the inserts that follow need its tables and interface
 * rows. Each insert counts start times up in a recursive query and joins them with every
 * interface, giving one row per interface and time.
 */
#pragma once

// Five years of quarter-hours for three interfaces (525,600 rows), a catch-up span a day for each, and
// the minute rows of the last day. The database is made once, in a temporary folder.
#include "app/history/sqlite_database.h"
#include "app/history/sqlite_usage_store.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTimeZone>

#include <stdexcept>

namespace pellora::bench {

inline constexpr std::int64_t kYears = 5;

struct GeneratedHistory
{
    // Declared before path, whose initializer uses it. The folder and the database in it are
    // removed when this object is destroyed.
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("pellora/usage.sqlite3"));
    std::int64_t now = QDateTime(QDate(2026, 6, 15), QTime(12, 0), QTimeZone::utc()).toSecsSinceEpoch();

    GeneratedHistory()
    {
        const std::vector<history::InterfaceIdentity> interfaces = {
            {"eth0", "00:11:22:33:44:55"}, {"wlan0", "66:77:88:99:aa:bb"}, {"usb0", ""}};
        // The store makes the schema and the interfaces.
        history::UsageBatch batch;
        batch.interfaces = interfaces;
        batch.counters.bootId = "boot";
        // The callback throws, so a line the store reports stops the set-up instead of passing
        // unnoticed.
        history::SqliteUsageStore store(path,
                                        [](const std::string& line) { throw std::runtime_error(line); });
        if (store.write(batch) != history::UsageStore::WriteResult::written)
            throw std::runtime_error("cannot make the database: " + store.lastError());

        // Years count as 365 days: 1,825 days of 96 quarters are 175,200 start times, or 525,600
        // rows for three interfaces.
        const std::int64_t first = now - kYears * 365 * 86'400;
        history::SqliteConnection connection(path, history::SqliteConnection::Mode::readWrite);
        // The byte counts vary with time and interface: with id 2 and a remainder of 10, rx is
        // 1,000,020.
        history::SqliteStatement fill(
            connection, "WITH RECURSIVE q(start) AS (SELECT ?1 UNION ALL SELECT start + 900 FROM q"
                        " WHERE start + 900 < ?2)"
                        " INSERT INTO quarters(start, interface, rx, tx, measured_ms)"
                        " SELECT start, id, 1000000 + (start / 900 % 977) * id, 50000 + start % 331,"
                        " 900000 FROM q, interfaces");
        // The start is rounded down to a whole quarter-hour. It is included, while now is not.
        fill.bind(1, first - first % 900).bind(2, now).run();
        history::SqliteStatement minutes(
            connection, "WITH RECURSIVE m(start) AS (SELECT ?1 UNION ALL SELECT start + 60 FROM m"
                        " WHERE start + 60 < ?2)"
                        " INSERT INTO minutes(start, interface, rx, tx, measured_ms)"
                        " SELECT start, id, 60000 + (start / 60 % 977) * id, 3000 + start % 331,"
                        " 60000 FROM m, interfaces");
        // 1,440 minutes for three interfaces make 4,320 rows. No rounding is needed, as now falls
        // on a whole minute.
        minutes.bind(1, now - 86'400).bind(2, now).run();
        history::SqliteStatement spans(
            connection, "WITH RECURSIVE d(start) AS (SELECT ?1 UNION ALL SELECT start + 86400 FROM d"
                        " WHERE start + 86400 < ?2)"
                        " INSERT INTO spans(interface, start, end, rx, tx)"
                        " SELECT id, start, start + 3600, 5000000, 200000 FROM d, interfaces");
        // Rounding down to midnight UTC and adding three hours makes each day's span run from
        // 03:00 to 04:00.
        spans.bind(1, first - first % 86'400 + 3 * 3600).bind(2, now).run();
    }
};

inline GeneratedHistory& generatedHistory()
{
    // Built on the first call and shared by later ones, so the cost of filling is paid once per
    // process. If the constructor throws, the next call tries again.
    static GeneratedHistory generated;
    return generated;
}

} // namespace pellora::bench
