// Cost of the usage history window's reads over the generated five years (bench/generated_history.h)
// in a zone with daylight saving: opening it (the database, today, the current billing cycle and the
// day's minutes it shows first) and each view it switches to.
#include "app/impl/history_window/usage_history_data.h"
#include "bench/generated_history.h"

#include <benchmark/benchmark.h>

namespace pellora {
namespace {

using history::UsageHistoryData;

constexpr int kBillingDay = 20;

const QTimeZone& berlin()
{
    static const QTimeZone zone("Europe/Berlin");
    return zone;
}

void opening(benchmark::State& state)
{
    const bench::GeneratedHistory& generated = bench::generatedHistory();
    for (auto _ : state) {
        UsageHistoryData data(generated.path, berlin(), kBillingDay);
        if (data.open() != UsageHistoryData::Opening::opened)
            state.SkipWithError("the history did not open");
        benchmark::DoNotOptimize(data.interfaces());
        benchmark::DoNotOptimize(data.today(generated.now, {}));
        benchmark::DoNotOptimize(data.currentCycle(generated.now, {}));
        benchmark::DoNotOptimize(data.day(generated.now, {}));
    }
}
BENCHMARK(opening)->Unit(benchmark::kMillisecond);

// One view of an open history; its argument picks it: 0 the day, 1 this cycle, 2 the cycle before,
// 3 the year; 4 the year of one interface.
void view(benchmark::State& state)
{
    const bench::GeneratedHistory& generated = bench::generatedHistory();
    UsageHistoryData data(generated.path, berlin(), kBillingDay);
    if (data.open() != UsageHistoryData::Opening::opened)
        state.SkipWithError("the history did not open");
    const history::InterfaceFilter one{{"00:11:22:33:44:55"}};
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0:
            benchmark::DoNotOptimize(data.day(generated.now, {}));
            break;
        case 1:
            benchmark::DoNotOptimize(data.cycle(generated.now, 0, {}));
            break;
        case 2:
            benchmark::DoNotOptimize(data.cycle(generated.now, -1, {}));
            break;
        case 3:
            benchmark::DoNotOptimize(data.year(generated.now, {}));
            break;
        default:
            benchmark::DoNotOptimize(data.year(generated.now, one));
            break;
        }
    }
}
BENCHMARK(view)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace pellora

BENCHMARK_MAIN();
