#pragma once

#include "app/core/history/usage_reader.h"
#include "app/core/history/usage_store.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace pellora::history {

// $XDG_DATA_HOME/pellora/usage.sqlite3 (~/.local/share/pellora/ by default).
QString standardUsageDatabasePath();

// Deletes the database at path with its journal files, none of which may be open; nothing when all
// are gone (or never were), else why one stays.
std::optional<std::string> removeUsageDatabase(const QString& path);

// The usage history's store and reader. They live in a module of their own, loaded only when the
// history is kept or read, so that nothing else maps SQLite.
class HistoryModule
{
public:
    using Say = std::function<void(const std::string& line)>;

    // The store at path for writing; it opens the file at its first call that needs it, and tells
    // `say` what it did to a damaged one.
    virtual std::unique_ptr<UsageStore> store(const QString& path, Say say) const = 0;
    virtual std::unique_ptr<UsageReader> reader(ReaderUse use) const = 0;

protected:
    ~HistoryModule() = default;
};

// The module C symbol that hands out the HistoryModule.
inline constexpr char kHistoryModuleSymbol[] = "pellora_history_module";
using HistoryModuleLookup = const HistoryModule* (*)();

// Hands out the module, or nothing with why in a few words.
using HistoryModuleSource = std::function<const HistoryModule*(std::string& why)>;

// The module from the first of the directories that holds it, kept loaded once loaded; one that is
// missing or cannot be loaded is nothing, each time it is asked for.
HistoryModuleSource historyModuleIn(QStringList directories);

} // namespace pellora::history
