#pragma once

#include "app/core/sampling/stopwatch.h"
#include "app/core/sampling/throughput_rates.h"

#include <cstdint>
#include <optional>

namespace pellora {

// Turns cumulative counter samples into gated, clamped, exponentially smoothed rates.
class RateEstimator
{
public:
    static constexpr std::int64_t kMinimumIntervalMs = 500;
    static constexpr double kSmoothingKeep = 0.88;
    static constexpr double kSmoothingTake = 0.12;

    explicit RateEstimator(const MonotonicClock& clock) : sampleWatch_(clock) {}

    // Starts timing the first interval (the meter was mounted).
    void start() { sampleWatch_.start(); }

    // Folds one sample in. Returns the smoothed rates to publish, or nullopt when the sample
    // was dropped by the gate or only set the baseline.
    std::optional<ThroughputRates> process(std::int64_t received, std::int64_t sent);

private:
    double smoothedDownload_ = 0;
    double smoothedUpload_ = 0;
    std::int64_t lastReceivedBytes_ = 0;
    std::int64_t lastSentBytes_ = 0;
    Stopwatch sampleWatch_;
};

} // namespace pellora
