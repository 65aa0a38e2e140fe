/*
 * Gives callers the SQLite store and reader through the HistoryModule interface. A single
 * stateless module, built on the first call, serves all callers and makes a new store or reader
 * per request, which the caller owns.
 */
#include "app/history/sqlite_history_module.h"

#include "app/history/sqlite_usage_store.h"
#include "app/history/usage_history_reader.h"

namespace pellora::history {
namespace {

class SqliteHistoryModule final : public HistoryModule
{
public:
    std::unique_ptr<UsageStore> store(const QString& path, Say say) const override
    {
        return std::make_unique<SqliteUsageStore>(path, std::move(say));
    }

    std::unique_ptr<UsageReader> reader(ReaderUse use) const override
    {
        return std::make_unique<UsageHistoryReader>(use);
    }
};

} // namespace

const HistoryModule& sqliteHistoryModule()
{
    static const SqliteHistoryModule module;
    return module;
}

} // namespace pellora::history
