// Cost of folding one counter sample into the estimator, as the meter does once a second.
#include "app/core/sampling/rate_estimator.h"

#include "tests/support/fake_clock.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace pellora {
namespace {

void estimatorProcess(benchmark::State& state)
{
    testing::FakeClock clock;
    RateEstimator estimator(clock);
    estimator.start();
    clock.advance(1000);
    std::int64_t received = 1'000'000;
    std::int64_t sent = 50'000;
    estimator.process(received, sent); // the baseline
    std::int64_t step = 0;
    for (auto _ : state) {
        clock.advance(1000);
        // Varying deltas keep the smoothing on its general path.
        received += 1'000 + (step & 0xFFF) * 97;
        sent += 100 + (step & 0xFF) * 13;
        ++step;
        benchmark::DoNotOptimize(estimator.process(received, sent));
    }
}
BENCHMARK(estimatorProcess);

} // namespace
} // namespace pellora

BENCHMARK_MAIN();
