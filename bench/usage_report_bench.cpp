// Cost of pellora --usage over five years of quarter-hours for three interfaces (525,600 rows), in a
// zone with daylight saving. The database is made once, in a temporary folder.
#include "app/history/sqlite_database.h"
#include "app/history/sqlite_history_module.h"
#include "app/history/sqlite_usage_store.h"
#include "host/usage_report.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>

namespace pellora {
namespace {

using history::InterfaceIdentity;

constexpr std::int64_t kYears = 5;

struct GeneratedHistory
{
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("pellora/usage.sqlite3"));
    std::int64_t now = QDateTime(QDate(2026, 6, 15), QTime(12, 0), QTimeZone::utc()).toSecsSinceEpoch();

    GeneratedHistory()
    {
        const std::vector<InterfaceIdentity> interfaces = {
            {"eth0", "00:11:22:33:44:55"}, {"wlan0", "66:77:88:99:aa:bb"}, {"usb0", ""}};
        // The store makes the schema and the interfaces.
        history::UsageBatch batch;
        batch.interfaces = interfaces;
        batch.counters.bootId = "boot";
        history::SqliteUsageStore store(path,
                                        [](const std::string& line) { throw std::runtime_error(line); });
        if (store.write(batch) != history::UsageStore::WriteResult::written)
            throw std::runtime_error("cannot make the database: " + store.lastError());

        const std::int64_t first = now - kYears * 365 * 86'400;
        history::SqliteConnection connection(path, history::SqliteConnection::Mode::readWrite);
        history::SqliteStatement fill(
            connection, "WITH RECURSIVE q(start) AS (SELECT ?1 UNION ALL SELECT start + 900 FROM q"
                        " WHERE start + 900 < ?2)"
                        " INSERT INTO quarters(start, interface, rx, tx, measured_ms)"
                        " SELECT start, id, 1000000 + (start / 900 % 977) * id, 50000 + start % 331,"
                        " 900000 FROM q, interfaces");
        fill.bind(1, first - first % 900).bind(2, now).run();
    }
};

GeneratedHistory& history()
{
    static GeneratedHistory generated;
    return generated;
}

void usageReport(benchmark::State& state, host::UsageRequest::Format format)
{
    GeneratedHistory& generated = history();
    std::FILE* sink = std::fopen("/dev/null", "w");
    const QTimeZone zone("Europe/Berlin");
    const history::HistoryModuleSource linked = [](std::string&) { return &history::sqliteHistoryModule(); };
    for (auto _ : state) {
        if (host::printUsageReport({format, {}}, generated.path, linked, zone, generated.now, sink, stderr) !=
            0)
            state.SkipWithError("the report failed");
    }
    std::fclose(sink);
}

void usageJson(benchmark::State& state)
{
    usageReport(state, host::UsageRequest::Format::json);
}
BENCHMARK(usageJson)->Unit(benchmark::kMillisecond);

void usageText(benchmark::State& state)
{
    usageReport(state, host::UsageRequest::Format::text);
}
BENCHMARK(usageText)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace pellora

BENCHMARK_MAIN();
