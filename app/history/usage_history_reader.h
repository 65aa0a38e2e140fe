#pragma once

#include "app/core/history/usage_reader.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pellora::history {

class SqliteConnection;
class SqliteStatement;

// The usage history in its SQLite database, read for reports. Reads throw SqliteError, a
// UsageReadError.
//
// Where the folder can be written it reads through a connection that could write (and never does),
// so that the last connection to close removes the -wal and -shm files as SQLite does for its
// writers: the folder is left as it was found.
class UsageHistoryReader final : public UsageReader
{
public:
    explicit UsageHistoryReader(ReaderUse use = ReaderUse::report);
    ~UsageHistoryReader() override;

    Opening open(const QString& path) override;
    const std::string& error() const override { return error_; }

    std::vector<StoredInterface> interfaces() override;
    std::optional<std::pair<std::int64_t, std::int64_t>> range(const std::vector<std::int64_t>& ids) override;
    UsageTotals quarterTotals(std::int64_t fromUtc, std::int64_t untilUtc,
                              const std::vector<std::int64_t>& ids) override;
    std::vector<CatchUpSpan> spans(const std::vector<std::int64_t>& ids) override;
    void forEachQuarter(const std::vector<std::int64_t>& ids,
                        const std::function<void(const UsageRow&)>& visit) override;
    std::vector<UsageRow> minutes(std::int64_t fromUtc, std::int64_t untilUtc,
                                  const std::vector<std::int64_t>& ids) override;
    std::vector<DayUsage> quarterDays(std::int64_t fromUtc, std::int64_t untilUtc,
                                      const LocalCalendar& calendar,
                                      const std::vector<std::int64_t>& ids) override;
    std::vector<CatchUpSpan> spans(std::int64_t fromUtc, std::int64_t untilUtc,
                                   const std::vector<std::int64_t>& ids) override;

private:
    // The condition that picks the interfaces' rows: none where they are all the interfaces.
    std::string interfaceFilter(const std::vector<std::int64_t>& ids);

    ReaderUse use_;
    std::unique_ptr<SqliteConnection> connection_;
    std::string error_;
    std::unique_ptr<SqliteStatement> totals_; // quarterTotals', prepared for totalsIds_
    std::vector<std::int64_t> totalsIds_;
};

} // namespace pellora::history
