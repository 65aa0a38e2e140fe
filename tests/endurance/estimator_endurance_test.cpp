// Long random runs through the estimator, and a shorter one through the meter's state, checking
// after every step what must always hold whatever the counters do.
#include "app/core/meter/rate_format.h"
#include "app/core/sampling/rate_estimator.h"
#include "app/impl/meter/meter_view.h"
#include "app/impl/pellora_widget.h"
#include "app/parsers/counter_sample.h"

#include "tests/support/fake_clock.h"
#include "tests/support/fake_counter_source.h"
#include "tests/support/fake_meter_services.h"

#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define PELLORA_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define PELLORA_SANITIZED 1
#endif
#endif

namespace pellora {
namespace {

using testing::FakeClock;
using testing::FakeCounterSource;

// Samples over all mixes together; fewer under the sanitizers, which cost ten times as much.
#if defined(PELLORA_SANITIZED)
constexpr std::int64_t kTotalSteps = 1'000'000;
#else
constexpr std::int64_t kTotalSteps = 10'000'000;
#endif

constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();

// How a step moves one counter.
enum class Move { Grow, Reset, Fall, NearLimits, Anything };

// How often each move and each kind of interval comes up, out of the sum of the weights.
struct Mix
{
    const char* name;
    int grow;
    int reset;
    int fall;
    int nearLimits;
    int anything;
    int gatedPercent;
    int hugeIntervalPercent; // of the ungated ones: up to a year rather than a few seconds
};

void PrintTo(const Mix& mix, std::ostream* out)
{
    *out << mix.name;
}

class Generator
{
public:
    Generator(const Mix& mix, std::uint64_t seed)
        : random_(seed), moves_({static_cast<double>(mix.grow), static_cast<double>(mix.reset),
                                 static_cast<double>(mix.fall), static_cast<double>(mix.nearLimits),
                                 static_cast<double>(mix.anything)}),
          mix_(mix)
    {
    }

    // The wait before the next sample, given the time since the last one that passed the gate.
    std::int64_t wait(std::int64_t sinceAcceptedMs)
    {
        if (percent() < mix_.gatedPercent && sinceAcceptedMs < RateEstimator::kMinimumIntervalMs - 1)
            return uniform(0, RateEstimator::kMinimumIntervalMs - 1 - sinceAcceptedMs);
        const std::int64_t atLeast =
            std::max<std::int64_t>(0, RateEstimator::kMinimumIntervalMs - sinceAcceptedMs);
        if (percent() < mix_.hugeIntervalPercent)
            return atLeast + uniform(0, 365LL * 24 * 3600 * 1000);
        // Often exactly on the gate, else up to a few seconds past it.
        return percent() < 10 ? atLeast : atLeast + uniform(0, 4000);
    }

    std::int64_t next(std::int64_t current)
    {
        switch (static_cast<Move>(moves_(random_))) {
        case Move::Grow: {
            const std::int64_t step = percent() < 90 ? uniform(0, 1 << 20) : uniform(0, 1LL << 42);
            std::int64_t grown = 0;
            return __builtin_add_overflow(current, step, &grown) ? kInt64Max : grown;
        }
        case Move::Reset:
            return 0;
        case Move::Fall: {
            if (current > 0)
                return uniform(0, current - 1);
            std::int64_t fallen = 0;
            return __builtin_sub_overflow(current, uniform(1, 1 << 20), &fallen) ? kInt64Min : fallen;
        }
        case Move::NearLimits:
            return percent() < 50 ? kInt64Max - uniform(0, 1 << 16) : kInt64Min + uniform(0, 1 << 16);
        case Move::Anything:
            break;
        }
        return uniform(kInt64Min, kInt64Max);
    }

private:
    std::int64_t uniform(std::int64_t low, std::int64_t high)
    {
        return std::uniform_int_distribution<std::int64_t>(low, high)(random_);
    }
    int percent() { return static_cast<int>(uniform(0, 99)); }

    std::mt19937_64 random_;
    std::discrete_distribution<int> moves_;
    Mix mix_;
};

bool inRange(double rate)
{
    return std::isfinite(rate) && rate >= 0 && rate <= kRateCeiling;
}

// The rate of a counter's growth from baseline over elapsedMs, in bytes a second, at most the ceiling;
// a counter that fell did not grow.
double rateSince(std::int64_t current, std::int64_t baseline, std::int64_t elapsedMs)
{
    if (current <= baseline)
        return 0;
    const auto growth =
        static_cast<double>(static_cast<std::uint64_t>(current) - static_cast<std::uint64_t>(baseline));
    return std::min(growth / static_cast<double>(elapsedMs) * 1000, kRateCeiling);
}

// Whether published can come of smoothing the rate last published with the sample's own: the own
// rate itself after a smoothed 0, otherwise a value between the two, give or take rounding.
bool smoothedFrom(double last, double own, double published)
{
    const double slack = 1e-12 * std::max(last, own);
    if (last == 0)
        return std::abs(published - own) <= slack;
    return published >= std::min(last, own) - slack && published <= std::max(last, own) + slack;
}

std::string describe(std::int64_t step, std::int64_t waitedMs, CounterSample sample, ThroughputRates smoothed)
{
    std::ostringstream text;
    text.precision(17);
    text << "step " << step << " after " << waitedMs << " ms, sample (" << sample.received << ", "
         << sample.sent << "), smoothed (" << smoothed.download << ", " << smoothed.upload << ")";
    return text.str();
}

const Mix kMixes[] = {
    // name, grow, reset, fall, near limits, anything, gated %, huge interval %
    {"MostlyGrowing", 90, 2, 5, 2, 1, 30, 1},     {"ResetsAndWraps", 40, 25, 30, 5, 0, 20, 0},
    {"NearInt64Limits", 20, 5, 10, 60, 5, 10, 5}, {"Hostile", 10, 10, 10, 20, 50, 50, 20},
    {"Ungated", 60, 10, 10, 10, 10, 0, 10},
};
constexpr std::int64_t kSteps = kTotalSteps / static_cast<std::int64_t>(std::size(kMixes));

class EstimatorEndurance : public ::testing::TestWithParam<Mix>
{
};

TEST_P(EstimatorEndurance, InvariantsHoldAfterEveryStep)
{
    FakeClock clock;
    RateEstimator estimator(clock);
    estimator.start();
    Generator generator(GetParam(), 0x5eed'0000 + static_cast<std::uint64_t>(GetParam().gatedPercent));
    CounterSample counters;
    // What the estimator last published, and the last sample that passed the gate: what it smooths
    // from and measures from.
    ThroughputRates smoothed;
    CounterSample baseline;
    std::int64_t sinceAcceptedMs = 0;
    std::int64_t published = 0;
    std::int64_t gated = 0;

    for (std::int64_t step = 0; step < kSteps; ++step) {
        const std::int64_t waited = generator.wait(sinceAcceptedMs);
        clock.advance(waited);
        sinceAcceptedMs += waited;
        counters = {generator.next(counters.received), generator.next(counters.sent)};

        const auto rates = estimator.process(counters.received, counters.sent);
        const auto where = [&] { return describe(step, waited, counters, rates.value_or(smoothed)); };

        if (sinceAcceptedMs < RateEstimator::kMinimumIntervalMs) {
            // A gated sample publishes nothing; that it changed nothing either shows in the next rates,
            // measured over the time since the last accepted sample and from it.
            ++gated;
            ASSERT_FALSE(rates.has_value()) << where();
            continue;
        }
        const std::int64_t elapsedMs = std::exchange(sinceAcceptedMs, 0);
        const CounterSample before = std::exchange(baseline, counters);
        if (before == CounterSample{0, 0}) {
            // No baseline yet: the sample becomes one and nothing is published.
            ASSERT_FALSE(rates.has_value()) << where();
            continue;
        }
        ++published;
        ASSERT_TRUE(rates.has_value()) << where();
        ASSERT_TRUE(inRange(rates->download) && inRange(rates->upload)) << where();
        ASSERT_TRUE(smoothedFrom(smoothed.download, rateSince(counters.received, before.received, elapsedMs),
                                 rates->download))
            << where();
        ASSERT_TRUE(
            smoothedFrom(smoothed.upload, rateSince(counters.sent, before.sent, elapsedMs), rates->upload))
            << where();
        // A total that did not grow adds nothing, so its smoothed rate cannot rise.
        if (counters.received <= before.received) {
            ASSERT_LE(rates->download, smoothed.download) << where();
        }
        if (counters.sent <= before.sent) {
            ASSERT_LE(rates->upload, smoothed.upload) << where();
        }
        smoothed = *rates;
    }
    // The mix really exercised both sides of the gate.
    EXPECT_GT(published, kSteps / 100);
    if (GetParam().gatedPercent > 0) {
        EXPECT_GT(gated, kSteps / 100);
    }
}

INSTANTIATE_TEST_SUITE_P(Mixes, EstimatorEndurance, ::testing::ValuesIn(kMixes),
                         [](const ::testing::TestParamInfo<Mix>& info) {
                             return std::string(info.param.name);
                         });

// --- Through the meter's state ----------------------------------------------------------------------

constexpr int kMountedTicks = 5;

using Sources = testing::FakeMeterServices;

// One tick's read and what the clock does before it completes.
struct TickStep
{
    std::int64_t waitMs;
    std::optional<CounterSample> sample;
};

TEST(MeterStateEndurance, DisplayFollowsTheEstimatorOnlyWhileMounted)
{
    Sources sources;
    auto widget = std::make_unique<PelloraWidget>(false, sources.services(), themeFor(Brightness::Dark));
    const auto state = widget->state();
    // Started with the state's on the same clock and fed the same samples, it publishes what the
    // state's estimator does.
    RateEstimator estimator(*sources.clock);
    estimator.start();
    ThroughputRates lastPublished;

    // Baseline, a published rate, a gated read, a failed read, a falling total.
    const TickStep mounted[kMountedTicks] = {{1000, CounterSample{1'000, 2'000}},
                                             {1000, CounterSample{1'000 + 1'536, 2'000 + 3 * 1024 * 1024}},
                                             {200, CounterSample{900'000, 900'000}},
                                             {1000, std::nullopt},
                                             {1000, CounterSample{10, 10}}};
    for (int tick = 0; tick < kMountedTicks; ++tick) {
        sources.timers->tickNow();
        ASSERT_EQ(sources.source->started(), tick + 1);
        sources.clock->advance(mounted[tick].waitMs);
        sources.source->release(mounted[tick].sample);
        ASSERT_TRUE(QTest::qWaitFor([&] { return sources.source->waiting() == 0; }));
        if (const auto& sample = mounted[tick].sample) {
            if (const auto rates = estimator.process(sample->received, sample->sent))
                lastPublished = *rates;
        }
        SCOPED_TRACE("tick " + std::to_string(tick));
        // The display shows what the estimator last published, and the view shows the display.
        EXPECT_EQ(state->displayedRates(), lastPublished);
        const MeterFrame frame = widget->view().frameAt(sources.clock->nowMs());
        EXPECT_EQ(frame.readouts[Readout::Download].number.toStdString(),
                  formatValue(state->displayedRates().download));
        EXPECT_EQ(frame.readouts[Readout::Upload].number.toStdString(),
                  formatValue(state->displayedRates().upload));
    }
    const ThroughputRates shown = state->displayedRates();
    EXPECT_GT(shown.upload, 0);

    // Unmounted with a read in flight: the estimator would publish new rates, the display keeps its own.
    sources.timers->tickNow();
    ASSERT_EQ(sources.source->started(), kMountedTicks + 1);
    widget.reset();
    EXPECT_EQ(sources.timers->running(), 0);
    sources.clock->advance(1000);
    sources.source->release(CounterSample{50'000'000, 60'000'000});
    ASSERT_TRUE(QTest::qWaitFor([&] { return sources.source->waiting() == 0; }));
    const auto unshown = estimator.process(50'000'000, 60'000'000);
    ASSERT_TRUE(unshown);
    EXPECT_NE(*unshown, shown);
    EXPECT_EQ(state->displayedRates(), shown);
}

} // namespace
} // namespace pellora
