/*
 * Compares each accepted sample with the stored one, divides the growth by the elapsed time and
 * blends the capped result into the running rates. Until start() has run the watch reads 0, so
 * every sample is dropped.
 */
#include "app/core/sampling/rate_estimator.h"

#include "app/core/sampling/counter_delta.h"

#include <algorithm>

namespace pellora {
namespace {

double clampedRate(std::int64_t delta, std::int64_t elapsedMs)
{
    const double rate = static_cast<double>(delta) / static_cast<double>(elapsedMs) * 1000;
    return std::clamp(rate, 0.0, kRateCeiling);
}

// A smoothed value that decayed to exactly zero takes the next rate unsmoothed.
double smooth(double smoothed, double rate)
{
    // From 1000, a rate of 2000 gives 880 + 240 = 1120.
    return smoothed == 0 ? rate
                         : smoothed * RateEstimator::kSmoothingKeep + rate * RateEstimator::kSmoothingTake;
}

} // namespace

std::optional<ThroughputRates> RateEstimator::process(std::int64_t received, std::int64_t sent)
{
    const std::int64_t elapsedMs = sampleWatch_.elapsedMs();
    if (elapsedMs < kMinimumIntervalMs)
        return std::nullopt;
    // A dropped sample leaves watch and baseline alone, so its time and bytes count towards the
    // next accepted one.
    sampleWatch_.reset();

    // (0, 0) stored means no baseline yet: this sample only becomes one.
    if (lastReceivedBytes_ == 0 && lastSentBytes_ == 0) {
        // If both counters are still 0, the next accepted sample is again only stored.
        lastReceivedBytes_ = received;
        lastSentBytes_ = sent;
        return std::nullopt;
    }

    const double rxRate = clampedRate(positiveDelta(received, lastReceivedBytes_), elapsedMs);
    const double txRate = clampedRate(positiveDelta(sent, lastSentBytes_), elapsedMs);
    smoothedDownload_ = smooth(smoothedDownload_, rxRate);
    smoothedUpload_ = smooth(smoothedUpload_, txRate);

    lastReceivedBytes_ = received;
    lastSentBytes_ = sent;
    return ThroughputRates{smoothedDownload_, smoothedUpload_};
}

} // namespace pellora
