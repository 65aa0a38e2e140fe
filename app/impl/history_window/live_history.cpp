/*
 * Keeps recent rates in a ring and turns them into a series of stretches for the graph. Indexes
 * count from the oldest point, and at and slot map them to array places through first_, so
 * emptying the ring needs only count_ set to zero.
 */
#include "app/impl/history_window/live_history.h"

#include <algorithm>

namespace pellora {

LiveHistory::LiveHistory(std::function<std::int64_t()> utcNow) : utcNow_(std::move(utcNow)) {}

const LiveHistory::Point& LiveHistory::at(int index) const
{
    return points_[static_cast<std::size_t>((first_ + index) % kCapacity)];
}

LiveHistory::Point& LiveHistory::slot(int index)
{
    return points_[static_cast<std::size_t>((first_ + index) % kCapacity)];
}

void LiveHistory::add(ThroughputRates rates)
{
    const Point point{utcNow_(), static_cast<float>(rates.download), static_cast<float>(rates.upload)};
    // A clock set back leaves points in what is now the future: they start afresh.
    if (count_ > 0 && point.utc < at(count_ - 1).utc)
        count_ = 0;
    if (count_ > 0 && at(count_ - 1).utc == point.utc) {
        slot(count_ - 1) = point;
    } else if (count_ < kCapacity) {
        slot(count_++) = point;
    } else {
        // The full ring's oldest place takes the new point, and moving first_ on makes that place
        // the newest.
        slot(0) = point;
        first_ = (first_ + 1) % kCapacity;
    }
    emit added();
}

graph::GraphSeries LiveHistory::series(std::int64_t utcNow) const
{
    graph::GraphSeries series{
        graph::SeriesKind::rate, graph::SeriesShape::line, utcNow - kSpanSeconds, utcNow, {}};
    // Up to here the window is covered by samples or gaps. After a point at 100, one at 103 gives
    // the sample 100–103, but one at 104 gives a gap 100–103 and the sample 103–104.
    std::int64_t reached = series.fromUtc;
    for (int i = 0; i < count_; ++i) {
        const Point& point = at(i);
        if (point.utc <= series.fromUtc || point.utc > utcNow)
            continue;
        const bool follows = i > 0 && point.utc - at(i - 1).utc <= kLongestStepSeconds;
        const std::int64_t from = follows ? std::max(at(i - 1).utc, series.fromUtc) : point.utc - 1;
        if (from > reached)
            series.samples.push_back({reached, from, 0, 0, true});
        series.samples.push_back({from, point.utc, point.received, point.sent, false});
        reached = point.utc;
    }
    if (utcNow - reached > kLongestStepSeconds)
        series.samples.push_back({reached, utcNow, 0, 0, true});
    return series;
}

} // namespace pellora
