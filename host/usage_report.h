#pragma once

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

// Prints the usage history at databasePath, its days in zone and "today" the day of utcNow. Opens
// the database read-only and never changes it, whether or not pellora runs. Returns 0, or 1 with one
// line on err when no history was ever kept, the database is damaged or cannot be read, or an
// interface asked for has no history.
int printUsageReport(const UsageRequest& request, const QString& databasePath, const QTimeZone& zone,
                     std::int64_t utcNow, std::FILE* out, std::FILE* err);

} // namespace pellora::host
