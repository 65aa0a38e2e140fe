// Cost of pellora --usage over five years of quarter-hours for three interfaces (525,600 rows), in a
// zone with daylight saving.
#include "app/history/sqlite_history_module.h"
#include "bench/generated_history.h"
#include "host/usage_report.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace pellora {
namespace {

using bench::GeneratedHistory;

// Body shared by both formats. The report goes to /dev/null, so formatting and writing are timed
// but no terminal or disk.
void usageReport(benchmark::State& state, host::UsageRequest::Format format)
{
    GeneratedHistory& generated = bench::generatedHistory();
    std::FILE* sink = std::fopen("/dev/null", "w");
    const QTimeZone zone("Europe/Berlin");
    // Hands over the history module linked into this program and ignores the string argument, so
    // no time goes into finding a module file.
    const history::HistoryModuleSource linked = [](std::string&) { return &history::sqliteHistoryModule(); };
    for (auto _ : state) {
        // Each iteration makes a complete report; a status other than 0 marks the run as failed.
        if (host::printUsageReport({format, {}}, generated.path, linked, zone, generated.now, sink, stderr) !=
            0)
            state.SkipWithError("the report failed");
    }
    std::fclose(sink);
}

// BENCHMARK registers a function taking only the state, so this wrapper fixes the format.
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
