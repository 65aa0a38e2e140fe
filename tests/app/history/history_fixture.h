#pragma once

#include "app/core/history/local_calendar.h"
#include "app/history/sqlite_history_module.h"
#include "app/history/sqlite_usage_store.h"
#include "app/history/usage_history_reader.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pellora::history::testing {

inline std::int64_t utc(const char* iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toSecsSinceEpoch();
}

// The store and reader linked into the test, handed out as the history module hands them.
inline HistoryModuleSource linkedHistory()
{
    return [](std::string&) { return &sqliteHistoryModule(); };
}

inline LocalCalendar calendarIn(const char* zone)
{
    const QTimeZone timeZone(zone);
    EXPECT_TRUE(timeZone.isValid()) << zone << " (is tzdata installed?)";
    return LocalCalendar(timeZone);
}

// A usage database in a folder of the test's own, and the lines its store and recorder say.
class HistoryFolder : public ::testing::Test
{
protected:
    QString path() const { return home_.filePath(QStringLiteral("pellora/usage.sqlite3")); }
    QString folder() const { return home_.filePath(QStringLiteral("pellora")); }

    SqliteUsageStore::Say say()
    {
        return [this](const std::string& line) { said_.push_back(line); };
    }

    // A batch of one interface's minutes from first (included) to last (excluded), each fully
    // measured with the same traffic.
    static UsageBatch minutes(const InterfaceIdentity& interface, std::int64_t first, std::int64_t last,
                              std::uint64_t received, std::uint64_t sent)
    {
        UsageBatch batch;
        batch.interfaces = {interface};
        for (std::int64_t start = first; start < last; start += 60)
            batch.minutes.push_back({start, interface.key(), received, sent, 60'000});
        batch.counters.bootId = "boot";
        batch.counters.savedAtUtc = last;
        batch.keepMinutesFromUtc = last - 48 * 3600;
        return batch;
    }

    // The local days of every interface's history, as the report reads them.
    UsageSummary summary(const LocalCalendar& calendar, std::int64_t utcNow)
    {
        UsageHistoryReader reader;
        EXPECT_EQ(reader.open(path()), UsageHistoryReader::Opening::opened) << reader.error();
        std::vector<std::int64_t> ids;
        for (const StoredInterface& interface : reader.interfaces())
            ids.push_back(interface.id);
        // Reaches no further than the history's first day.
        return readUsageSummary(reader, ids, calendar, utcNow, {QDate(1970, 1, 1), 0, 0});
    }

    // All of the history, whatever its days.
    UsageTotals everything()
    {
        const UsageSummary all = summary(calendarIn("UTC"), 0);
        UsageTotals totals;
        for (const DayUsage& day : all.days())
            totals += day.totals;
        return totals;
    }

    QTemporaryDir home_;
    std::vector<std::string> said_;
};

} // namespace pellora::history::testing
