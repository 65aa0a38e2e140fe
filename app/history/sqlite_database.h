#pragma once

#include "app/core/history/usage_reader.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace pellora::history {

// An SQLite error with its result code; damaged() where the file is not a database or its content
// is damaged.
class SqliteError : public UsageReadError
{
public:
    SqliteError(int code, const std::string& what);
    int code() const { return code_; }
    bool busy() const;

private:
    int code_;
};

// One open connection to the usage database.
class SqliteConnection final
{
public:
    enum class Mode {
        readOnly,
        // Read-only, taking no locks and making no journal files: only for a file that nothing writes.
        immutable,
        readWrite,
    };

    // Throws SqliteError when the file cannot be opened; never creates it.
    SqliteConnection(const QString& path, Mode mode);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    sqlite3* handle() const { return db_; }
    void execute(const char* sql);
    int userVersion();
    [[noreturn]] void fail(int code) const;

private:
    sqlite3* db_ = nullptr;
};

// One prepared statement; bind, then step through its rows.
class SqliteStatement final
{
public:
    SqliteStatement(SqliteConnection& connection, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    SqliteStatement& bind(int index, std::int64_t value);
    SqliteStatement& bind(int index, const std::string& value);
    // Whether a row is there to read; false once done. Throws SqliteError on an error.
    bool step();
    // Runs the statement to its end and makes it ready to run again.
    void run();
    void reset();

    std::int64_t integer(int column) const;
    std::string text(int column) const;
    bool isNull(int column) const;

private:
    SqliteConnection& connection_;
    sqlite3_stmt* statement_ = nullptr;
};

// The schema's version this program writes (PRAGMA user_version).
inline constexpr int kUsageSchemaVersion = 1;

// Brings a database of an older version (0: a new, empty file) up to kUsageSchemaVersion in one
// transaction. Throws SqliteError; a newer version is left alone (newerSchema).
void migrateUsageSchema(SqliteConnection& connection);
bool newerSchema(SqliteConnection& connection);

} // namespace pellora::history
