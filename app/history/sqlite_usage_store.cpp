/*
 * Writes batches of usage to an SQLite file and reads back what a restarted program needs from it.
 * Writing and both reads go through ensureOpen first, which opens, checks and migrates the file if
 * no connection is held. SqliteError stops at these calls: it becomes a result value or nothing,
 * with its text kept in lastError_. A batch is one transaction, in which the interfaces go first
 * because they yield the ids that the other rows refer to. A write that fails for a reason other
 * than a lock drops the connection, so the next call goes through the opening checks again.
 */
#include "app/history/sqlite_usage_store.h"

#include "app/history/sqlite_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

namespace pellora::history {
namespace {

constexpr int kBusyTimeoutMs = 50;
constexpr std::int64_t kMinuteMs = 60'000;

// SQLite's quick integrity check: "ok", or what is wrong. Its statement is finalized on return, so
// the connection can close.
std::string quickCheck(SqliteConnection& connection)
{
    SqliteStatement check(connection, "PRAGMA quick_check");
    // One row is enough, since a sound file gives just "ok". No row gives an empty string, which
    // openOrCreate treats as a failed check because it is not "ok".
    return check.step() ? check.text(0) : std::string();
}
constexpr std::int64_t kQuarterSeconds = 900;
constexpr std::int64_t kQuarterMs = kQuarterSeconds * 1000;

// Uses std::rename because it replaces an existing target in one step, where QFile::rename refuses
// to. moveAside reads errno when this returns false.
bool renameOver(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Creates the file with mode 0600 where it does not exist yet, so that SQLite's own files (which
// take the database's mode) are private too.
void createPrivately(const QString& path)
{
    // Without O_TRUNC or O_EXCL a file that is already there is opened and left as it is. An empty
    // file is fine for SQLite, which takes it as a new database.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        throw SqliteError(SQLITE_CANTOPEN, std::string("cannot create the file: ") + std::strerror(errno));
    ::close(fd);
}

} // namespace

QString standardUsageDatabasePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/pellora/usage.sqlite3");
}

// Stops at the first file it cannot delete and returns why; nothing returned means success. The
// empty suffix, last in the list, is the database itself, so a journal that cannot be deleted
// leaves the database in place.
std::optional<std::string> removeUsageDatabase(const QString& path)
{
    // The journals first: a database whose journal outlived it would take that journal on again.
    for (const char* suffix : {"-wal", "-shm", "-journal", ""}) {
        const QByteArray name = QFile::encodeName(path + QLatin1String(suffix));
        // A file that is not there counts as deleted, so a second call succeeds too.
        if (::unlink(name.constData()) != 0 && errno != ENOENT)
            return "cannot delete " + name.toStdString() + ": " + std::strerror(errno);
    }
    return std::nullopt;
}

SqliteUsageStore::SqliteUsageStore(QString path, Say say) : path_(std::move(path)), say_(std::move(say)) {}

// Defined here because the header only declares SqliteConnection, and unique_ptr needs the full
// type to delete it.
SqliteUsageStore::~SqliteUsageStore() = default;

std::optional<UsageStore::WriteResult> SqliteUsageStore::ensureOpen()
{
    if (connection_)
        return std::nullopt;
    try {
        openOrCreate();
        return std::nullopt;
    } catch (const SqliteError& error) {
        // openOrCreate may fail after it has set connection_, for instance while migrating. Left
        // in place, that half-prepared connection would pass for an open one at the next call.
        connection_.reset();
        lastError_ = error.what();
        return error.busy() ? WriteResult::busy : WriteResult::failed;
    }
}

// Leaves connection_ open and migrated, or throws SqliteError. The order matters: an existing file
// is checked before anything is written to it, and a missing or moved one is created privately
// before SQLite opens it.
void SqliteUsageStore::openOrCreate()
{
    const QString folder = QFileInfo(path_).absolutePath();
    if (!QDir().mkpath(folder))
        throw SqliteError(SQLITE_CANTOPEN, "cannot create " + folder.toStdString());
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const auto openWritable = [this] {
        auto connection = std::make_unique<SqliteConnection>(path_, SqliteConnection::Mode::readWrite);
        sqlite3_busy_timeout(connection->handle(), kBusyTimeoutMs);
        return connection;
    };
    if (QFileInfo::exists(path_)) {
        try {
            auto connection = openWritable();
            if (const std::string verdict = quickCheck(*connection); verdict != "ok") {
                // Closed before the rename, because SQLite finds the journal files by the path it
                // opened and would still look for them under the old name.
                connection.reset();
                moveAside("it fails its integrity check: " + verdict);
            } else {
                connection_ = std::move(connection);
            }
        } catch (const SqliteError& error) {
            // Only damage justifies replacing the file. A lock or a missing permission says
            // nothing about its contents, so such an error goes up to ensureOpen and the history
            // stays where it is.
            if (!error.damaged())
                throw;
            moveAside(error.what());
        }
    }
    // No connection at this point means that the file was absent or has just been moved aside;
    // either way a new one starts at the same path.
    if (!connection_) {
        createPrivately(path_);
        connection_ = openWritable();
    } else {
        QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // Checked before the journal mode and the migration, since both can change the file.
    if (newerSchema(*connection_)) {
        connection_.reset();
        throw SqliteError(SQLITE_ERROR, "it was made by a newer pellora");
    }
    connection_->execute("PRAGMA journal_mode = WAL");
    connection_->execute("PRAGMA synchronous = NORMAL");
    migrateUsageSchema(*connection_);
}

// Moves the database first: if that fails, nothing has changed yet and the throw keeps
// openOrCreate from starting a new file over the old one. An earlier .bad file is replaced by the
// rename.
void SqliteUsageStore::moveAside(const std::string& why)
{
    const QString bad = path_ + QStringLiteral(".bad");
    if (!renameOver(path_, bad))
        throw SqliteError(SQLITE_CANTOPEN,
                          "it is damaged (" + why + ") and cannot be moved aside: " + std::strerror(errno));
    // The journal files belong to the damaged database, not to the new one.
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString journal = path_ + QLatin1String(suffix);
        // The journals keep their suffix after the new name, as in usage.sqlite3.bad-wal, so they
        // still match the moved database. One that cannot be moved is deleted, or the new database
        // would find it under its own name.
        if (QFileInfo::exists(journal) && !renameOver(journal, bad + QLatin1String(suffix)))
            QFile::remove(journal);
    }
    say_("usage history: " + path_.toStdString() + " was damaged (" + why + "); moved it to " +
         bad.toStdString() + " and started a new one");
}

// Stores the whole batch or none of it. After busy the connection is kept and the caller can offer
// the same batch again, as nothing of it was stored.
UsageStore::WriteResult SqliteUsageStore::write(const UsageBatch& batch)
{
    if (const auto refused = ensureOpen())
        return *refused;
    SqliteConnection& db = *connection_;
    try {
        // Takes the write lock at once, so another writer is met here, before any row is touched,
        // and the measured time read below cannot change before it is updated.
        db.execute("BEGIN IMMEDIATE");
    } catch (const SqliteError& error) {
        lastError_ = error.what();
        if (error.busy())
            return WriteResult::busy;
        connection_.reset();
        return WriteResult::failed;
    }
    try {
        std::map<std::string, std::int64_t> ids;
        SqliteStatement upsertInterface(db, "INSERT INTO interfaces(key, name, address) VALUES(?1, ?2, ?3)"
                                            " ON CONFLICT(key) DO UPDATE SET name = excluded.name,"
                                            " address = excluded.address RETURNING id");
        for (const InterfaceIdentity& interface : batch.interfaces) {
            upsertInterface.bind(1, interface.key()).bind(2, interface.name).bind(3, interface.address);
            // The upsert returns the id in the same step for both a new and a known interface, so
            // no separate lookup is needed. A known key keeps its id.
            if (upsertInterface.step())
                ids[interface.key()] = upsertInterface.integer(0);
            upsertInterface.run();
        }
        const auto idOf = [&](const std::string& key) {
            const auto found = ids.find(key);
            // Rows, spans and counters must name an interface listed in the batch. An unknown key
            // throws into the handler below, which undoes the whole batch.
            if (found == ids.end())
                throw SqliteError(SQLITE_MISUSE, "a row names an interface the batch does not list: " + key);
            return found->second;
        };

        // A minute's measured time never passes its length, even when a clock that went back sends
        // more to it; its quarter-hour gains what the minute gained.
        SqliteStatement measured(db, "SELECT measured_ms FROM minutes WHERE start = ?1 AND interface = ?2");
        // Shared by both tables, which differ in the cap bound to ?6. The cap applies when a row
        // exists already; a new row takes ?5 as it is, which is at most a minute's length.
        const char* addRow = " VALUES(?1, ?2, ?3, ?4, ?5) ON CONFLICT(start, interface) DO UPDATE SET"
                             " rx = rx + excluded.rx, tx = tx + excluded.tx,"
                             " measured_ms = min(?6, measured_ms + excluded.measured_ms)";
        SqliteStatement addMinute(
            db, std::string("INSERT INTO minutes(start, interface, rx, tx, measured_ms)") + addRow);
        SqliteStatement addQuarter(
            db, std::string("INSERT INTO quarters(start, interface, rx, tx, measured_ms)") + addRow);
        for (const UsageRow& row : batch.minutes) {
            const std::int64_t id = idOf(row.key);
            measured.bind(1, row.startUtc).bind(2, id);
            const std::int64_t before = measured.step() ? measured.integer(0) : 0;
            // Ends the read so that the statement can be bound again for the next row.
            measured.reset();
            // What the minute still has room for, at most what the row brings. With 45000 ms
            // stored and 30000 ms more, 15000 ms are gained; with a full minute stored, none are.
            // The row's measuredMs must not be negative, since std::clamp needs its bounds in
            // order.
            const std::int64_t gained = std::clamp(kMinuteMs - before, std::int64_t{0}, row.measuredMs);
            const auto rx = static_cast<std::int64_t>(row.received);
            const auto tx = static_cast<std::int64_t>(row.sent);
            addMinute.bind(1, row.startUtc).bind(2, id).bind(3, rx).bind(4, tx);
            addMinute.bind(5, gained).bind(6, kMinuteMs).run();
            // Rounds down to the quarter-hour, also before 1970, where % gives a negative
            // remainder. 1000 has remainder 100 and gives 900; -100 has remainder -100, which
            // becomes 800, and gives -900.
            const std::int64_t quarter =
                row.startUtc - (row.startUtc % kQuarterSeconds + kQuarterSeconds) % kQuarterSeconds;
            addQuarter.bind(1, quarter).bind(2, id).bind(3, rx).bind(4, tx);
            addQuarter.bind(5, gained).bind(6, kQuarterMs).run();
        }

        // Spans are inserted as they come, not added into existing rows as the minutes are.
        SqliteStatement addSpan(
            db, "INSERT INTO spans(interface, start, end, rx, tx) VALUES(?1, ?2, ?3, ?4, ?5)");
        for (const CatchUpSpan& span : batch.spans) {
            addSpan.bind(1, idOf(span.key)).bind(2, span.startUtc).bind(3, span.endUtc);
            addSpan.bind(4, static_cast<std::int64_t>(span.received))
                .bind(5, static_cast<std::int64_t>(span.sent))
                .run();
        }

        // The readings are a snapshot, so the old ones are replaced as a set; an interface that
        // the new snapshot leaves out has no saved counter afterwards. Readers see the change at
        // the commit, not the emptied table.
        db.execute("DELETE FROM counters");
        SqliteStatement addCounter(db, "INSERT INTO counters(interface, rx, tx) VALUES(?1, ?2, ?3)");
        for (const CounterReading& reading : batch.counters.counters) {
            addCounter.bind(1, idOf(reading.interface.key()))
                .bind(2, static_cast<std::int64_t>(reading.received))
                .bind(3, static_cast<std::int64_t>(reading.sent))
                .run();
        }
        // Written in the same transaction as the counters, so that the boot id and time belong to
        // the readings they are saved with.
        SqliteStatement(db, "INSERT OR REPLACE INTO boot(only, boot_id, saved_at) VALUES(1, ?1, ?2)")
            .bind(1, batch.counters.bootId)
            .bind(2, batch.counters.savedAtUtc)
            .run();
        // The quarter-hours already hold what these minutes counted, so the totals outlive them. A
        // batch row older than the limit is added above and removed here, and stays in its
        // quarter.
        SqliteStatement(db, "DELETE FROM minutes WHERE start < ?1").bind(1, batch.keepMinutesFromUtc).run();
        db.execute("COMMIT");
        return WriteResult::written;
    } catch (const SqliteError& error) {
        // Calls SQLite directly and ignores the result, because SQLite may have rolled back by
        // itself after some errors and a second exception here would hide the first. The
        // statements of the try block are gone by now.
        sqlite3_exec(db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        lastError_ = error.what();
        if (error.busy())
            return WriteResult::busy;
        // Opened again for the next write: a file that SQLite could only open read-only, or that is
        // damaged, is checked afresh (and moved aside if need be).
        connection_.reset();
        return WriteResult::failed;
    }
}

// Returns nothing both when no counters were ever saved and when reading fails; a failure also
// sets lastError_. Unlike write, it keeps the connection after an error.
std::optional<SavedCounters> SqliteUsageStore::savedCounters()
{
    if (ensureOpen())
        return std::nullopt;
    try {
        SqliteStatement boot(*connection_, "SELECT boot_id, saved_at FROM boot");
        if (!boot.step())
            return std::nullopt;
        SavedCounters saved{boot.text(0), boot.integer(1), {}};
        // The join turns the ids back into name and address, which identify an interface outside
        // the database.
        SqliteStatement counters(*connection_, "SELECT i.name, i.address, c.rx, c.tx FROM counters c"
                                               " JOIN interfaces i ON i.id = c.interface");
        while (counters.step()) {
            // SQLite integers are signed, so write stored the counters as int64; the cast back
            // restores values above the signed range as well.
            saved.counters.push_back({{counters.text(0), counters.text(1)},
                                      static_cast<std::uint64_t>(counters.integer(2)),
                                      static_cast<std::uint64_t>(counters.integer(3))});
        }
        return saved;
    } catch (const SqliteError& error) {
        lastError_ = error.what();
        return std::nullopt;
    }
}

std::optional<std::int64_t> SqliteUsageStore::newestMinute()
{
    if (ensureOpen())
        return std::nullopt;
    try {
        SqliteStatement newest(*connection_, "SELECT max(start) FROM minutes");
        // max() over an empty table still gives one row, holding NULL, so the null test is what
        // detects that there are no minutes.
        if (!newest.step() || newest.isNull(0))
            return std::nullopt;
        return newest.integer(0);
    } catch (const SqliteError& error) {
        lastError_ = error.what();
        return std::nullopt;
    }
}

} // namespace pellora::history
