#pragma once

#include "app/core/history/data_limit.h"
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
    // The billing day and the data limit the cycles follow.
    history::BillingSettings billing{};
    // Only the one line of where the current cycle stands against the limit.
    bool alert = false;
};

// The billing settings of the settings file at path; the defaults where it is missing or damaged.
history::BillingSettings readBillingSettings(const QString& settingsPath);

// Prints the usage history at databasePath through history's reader, its days in zone and "today"
// the day of utcNow. Never writes the database, whether or not pellora runs, and loads the history
// module only where the database is there. Returns 0, or 1 with one line on err when no history was
// ever kept, the module cannot be loaded, the database is damaged or cannot be read, or an interface
// asked for has no history.
//
// With alert it prints alertLine's one line and returns alertExit's status (0 under the limit or
// without one, 1 over it, 2 on pace to go over); a history never kept counts as nothing used, and
// one that cannot be read is one line on err and status 3.
int printUsageReport(const UsageRequest& request, const QString& databasePath,
                     const history::HistoryModuleSource& history, const QTimeZone& zone, std::int64_t utcNow,
                     std::FILE* out, std::FILE* err);

} // namespace pellora::host
