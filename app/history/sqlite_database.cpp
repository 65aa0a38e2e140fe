/*
 * Wraps SQLite's C interface for the usage history. A connection opens an existing file,
 * statements are prepared on it, and errors from execute, prepare and step pass through fail,
 * which throws them as SqliteError. A statement keeps a reference to its connection, so the
 * connection must outlive it. migrateUsageSchema uses the same calls to build the tables and set
 * the version together.
 */
#include "app/history/sqlite_database.h"

#include <QFile>
#include <QUrl>

#include <sqlite3.h>

#include <array>

namespace pellora::history {
namespace {

// Each step takes the schema from the version of its place to the next one.
constexpr std::array<const char*, kUsageSchemaVersion> kMigrations = {
    // 0 -> 1
    "CREATE TABLE interfaces(id INTEGER PRIMARY KEY, key TEXT NOT NULL UNIQUE, name TEXT NOT NULL,"
    " address TEXT NOT NULL DEFAULT '');"
    "CREATE TABLE minutes(start INTEGER NOT NULL, interface INTEGER NOT NULL REFERENCES interfaces(id),"
    " rx INTEGER NOT NULL, tx INTEGER NOT NULL, measured_ms INTEGER NOT NULL,"
    " PRIMARY KEY(start, interface)) WITHOUT ROWID;"
    "CREATE TABLE quarters(start INTEGER NOT NULL, interface INTEGER NOT NULL REFERENCES interfaces(id),"
    " rx INTEGER NOT NULL, tx INTEGER NOT NULL, measured_ms INTEGER NOT NULL,"
    " PRIMARY KEY(start, interface)) WITHOUT ROWID;"
    "CREATE TABLE spans(interface INTEGER NOT NULL REFERENCES interfaces(id), start INTEGER NOT NULL,"
    " end INTEGER NOT NULL, rx INTEGER NOT NULL, tx INTEGER NOT NULL);"
    "CREATE TABLE counters(interface INTEGER PRIMARY KEY REFERENCES interfaces(id), rx INTEGER NOT NULL,"
    " tx INTEGER NOT NULL);"
    "CREATE TABLE boot(only INTEGER PRIMARY KEY CHECK(only = 1), boot_id TEXT NOT NULL,"
    " saved_at INTEGER NOT NULL);",
};

// Before SQLite's first use in the process: no lookaside slots and no page cache allocated ahead for
// each connection, which would touch about 120 kB and 90 kB of heap up front; the history's few
// pages a transaction do not need them.
void configureSqlite()
{
    // The static's initialiser runs once, even if several threads open their first connection
    // together.
    [[maybe_unused]] static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_LOOKASIDE, 0, 0);
        sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
        return true;
    }();
}

} // namespace

// The low byte of an extended code is its primary code: 779 is 3 * 256 + 11, and 11 is
// SQLITE_CORRUPT.
SqliteError::SqliteError(int code, const std::string& what)
    : UsageReadError(what, (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB), code_(code)
{
}

bool SqliteError::busy() const
{
    const int primary = code_ & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

SqliteConnection::SqliteConnection(const QString& path, Mode mode)
{
    // Without SQLITE_OPEN_CREATE a missing file is an error. NOMUTEX means that two threads must
    // not use one connection at the same time.
    const int flags = (mode == Mode::readWrite ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) |
                      SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    // The encoded URL keeps a '?' or '#' in the path from being read as the start of the URI's
    // query or fragment.
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded() +
                           (mode == Mode::immutable ? QByteArrayLiteral("?immutable=1") : QByteArray());
    configureSqlite();
    const int code = sqlite3_open_v2(uri.constData(), &db_, flags, nullptr);
    if (code != SQLITE_OK) {
        // A failed open usually still leaves a handle, which holds the message and has to be
        // closed. The message is copied first, and the close happens here because the destructor
        // does not run when a constructor throws.
        const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
        sqlite3_close(db_);
        db_ = nullptr;
        throw SqliteError(code, message);
    }
    // SQLite opens a file it may not write read-only rather than fail.
    if (mode == Mode::readWrite && sqlite3_db_readonly(db_, "main") == 1) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw SqliteError(SQLITE_READONLY, "the file cannot be written");
    }
}

SqliteConnection::~SqliteConnection()
{
    // sqlite3_close refuses while statements are unfinalized, so each SqliteStatement must be gone
    // by now. A null handle does nothing.
    sqlite3_close(db_);
}

void SqliteConnection::execute(const char* sql)
{
    const int code = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK)
        fail(code);
}

int SqliteConnection::userVersion()
{
    SqliteStatement statement(*this, "PRAGMA user_version");
    return statement.step() ? static_cast<int>(statement.integer(0)) : 0;
}

void SqliteConnection::fail(int code) const
{
    // Both the code and the message come from the handle's latest error, so call this before
    // anything else uses the connection.
    throw SqliteError(sqlite3_extended_errcode(db_) ? sqlite3_extended_errcode(db_) : code,
                      sqlite3_errmsg(db_));
}

SqliteStatement::SqliteStatement(SqliteConnection& connection, std::string_view sql) : connection_(connection)
{
    // The length is passed, so sql needs no terminating NUL. Just the first statement in it is
    // compiled.
    const int code = sqlite3_prepare_v2(connection.handle(), sql.data(), static_cast<int>(sql.size()),
                                        &statement_, nullptr);
    if (code != SQLITE_OK)
        connection.fail(code);
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(statement_);
}

SqliteStatement& SqliteStatement::bind(int index, std::int64_t value)
{
    sqlite3_bind_int64(statement_, index, value);
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, const std::string& value)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so value may be destroyed before the statement
    // is stepped. Parameter indexes start at 1, column indexes at 0.
    sqlite3_bind_text(statement_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    return *this;
}

bool SqliteStatement::step()
{
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    // Unlike reset(), this keeps the bindings, so the statement can be stepped again from its
    // start after a busy error.
    sqlite3_reset(statement_);
    connection_.fail(code);
}

void SqliteStatement::run()
{
    while (step()) {
    }
    // The bindings are cleared as well, so values must be bound anew before the next run.
    reset();
}

void SqliteStatement::reset()
{
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

std::int64_t SqliteStatement::integer(int column) const
{
    return sqlite3_column_int64(statement_, column);
}

std::string SqliteStatement::text(int column) const
{
    // The text is fetched before its byte count, since fetching may convert the value to UTF-8 and
    // change its size. NULL comes back as an empty text; isNull tells the two apart.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                : std::string();
}

bool SqliteStatement::isNull(int column) const
{
    // Ask this before text() or integer() reads the column, as SQLite leaves the type undefined
    // after a conversion.
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

void migrateUsageSchema(SqliteConnection& connection)
{
    // IMMEDIATE takes the write lock before the version is read, so two processes cannot both see
    // version 0 and create the tables. It stands outside the try because there is nothing to roll
    // back if it fails.
    connection.execute("BEGIN IMMEDIATE");
    try {
        const int version = connection.userVersion();
        // Version 0 runs kMigrations[0]; version 1 or higher runs no step and leaves the stored
        // number as it is.
        for (int step = version; step < kUsageSchemaVersion; ++step)
            connection.execute(kMigrations[static_cast<std::size_t>(step)]);
        if (version < kUsageSchemaVersion)
            connection.execute(("PRAGMA user_version = " + std::to_string(kUsageSchemaVersion)).c_str());
        connection.execute("COMMIT");
    } catch (...) {
        // Called directly rather than through execute, so that a failing rollback cannot throw and
        // replace the error being passed on.
        sqlite3_exec(connection.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

bool newerSchema(SqliteConnection& connection)
{
    return connection.userVersion() > kUsageSchemaVersion;
}

} // namespace pellora::history
