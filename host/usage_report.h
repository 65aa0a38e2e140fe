#pragma once

#include "app/core/history/history_module.h"

#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <cstdint>
#include <cstdio>

namespace pellora::host {

struct UsageRequest
{
    enum class Format { text, json, csv };

    Format format = Format::text;
    // Names (or hardware addresses) of the interfaces to add up; empty for all.
    QStringList interfaces;
};

// Prints the usage history at databasePath through history's reader, its days in zone and "today"
// the day of utcNow. Never writes the database, whether or not pellora runs, and loads the history
// module only where the database is there. Returns 0, or 1 with one line on err when no history was
// ever kept, the module cannot be loaded, the database is damaged or cannot be read, or an interface
// asked for has no history.
int printUsageReport(const UsageRequest& request, const QString& databasePath,
                     const history::HistoryModuleSource& history, const QTimeZone& zone, std::int64_t utcNow,
                     std::FILE* out, std::FILE* err);

} // namespace pellora::host
