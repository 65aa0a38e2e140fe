#pragma once

#include "app/core/history/usage_types.h"

#include <optional>

namespace pellora::history {

// Where the recorder writes. SqliteUsageStore is the real one.
class UsageStore
{
public:
    enum class WriteResult {
        written,
        busy,   // another connection holds the database: try again later, nothing to report
        failed, // the disk or the folder refuses: try again later
    };

    virtual ~UsageStore() = default;

    // Stores the batch in one transaction, all of it or nothing.
    virtual WriteResult write(const UsageBatch& batch) = 0;
    // The counters saved with the last write, if any write ever saved them.
    virtual std::optional<SavedCounters> savedCounters() = 0;
    // The start of the newest minute row, if there is one.
    virtual std::optional<std::int64_t> newestMinute() = 0;
    // Why the last write failed, in a few words.
    virtual std::string lastError() const = 0;
};

} // namespace pellora::history
