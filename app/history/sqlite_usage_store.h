#pragma once

#include "app/core/history/usage_store.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace pellora::history {

class SqliteConnection;

// The usage history in an SQLite database, for writing. Nothing is opened until the first call
// that needs the file; a call that cannot open it tries again the next time.
//
// The folder is made 0700 and the file 0600; the database runs in WAL mode with synchronous=NORMAL
// and waits at most 50 ms for a reader that holds it. Opening checks it (PRAGMA quick_check): a file
// that is not a database or fails the check is moved to usage.sqlite3.bad (replacing an older one
// only once the move succeeded), `say` gets one line, and a new database starts. A database of a
// newer schema version is left alone and not written.
//
// Minute rows are added into, with measured time capped at the row's length; their quarter-hours
// likewise.
class SqliteUsageStore final : public UsageStore
{
public:
    using Say = std::function<void(const std::string& line)>;

    SqliteUsageStore(QString path, Say say);
    ~SqliteUsageStore() override;

    WriteResult write(const UsageBatch& batch) override;
    std::optional<SavedCounters> savedCounters() override;
    std::optional<std::int64_t> newestMinute() override;
    std::string lastError() const override { return lastError_; }

private:
    // Nothing once open, else why a write cannot be made now.
    std::optional<WriteResult> ensureOpen();
    void openOrCreate();
    void moveAside(const std::string& why);

    QString path_;
    Say say_;
    std::unique_ptr<SqliteConnection> connection_;
    std::string lastError_;
};

} // namespace pellora::history
