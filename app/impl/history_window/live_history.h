#pragma once

#include "app/core/graph/graph_series.h"
#include "app/core/sampling/throughput_rates.h"

#include <QObject>

#include <array>
#include <cstdint>
#include <functional>

namespace pellora {

// The last ten minutes of the meter's rates, a point a second, kept in memory whether or not the
// usage history is: a ring of kCapacity points of 16 bytes each, allocated once.
class LiveHistory final : public QObject
{
    Q_OBJECT

public:
    static constexpr int kCapacity = 600;
    static constexpr std::int64_t kSpanSeconds = 600;
    // A point further than this from the one before follows a stretch in which nothing was sampled.
    static constexpr std::int64_t kLongestStepSeconds = 3;

    // utcNow gives the seconds since the epoch at which each rate is published.
    explicit LiveHistory(std::function<std::int64_t()> utcNow);

    // One published rate, at utcNow; a second rate in the same second replaces the first, and one
    // earlier than the last (the clock was set back) starts the history afresh.
    void add(ThroughputRates rates);
    int size() const { return count_; }

    // The kSpanSeconds up to utcNow, oldest first: a point is the rate over the time since the one
    // before it, or over its last second after a stretch nothing sampled; every such stretch, those
    // before the first point and after the last included, is a gap.
    graph::GraphSeries series(std::int64_t utcNow) const;

signals:
    void added();

private:
    struct Point
    {
        std::int64_t utc = 0;
        float received = 0;
        float sent = 0;
    };
    // The index-th point, oldest first.
    const Point& at(int index) const;
    Point& slot(int index);

    std::function<std::int64_t()> utcNow_;
    std::array<Point, kCapacity> points_{};
    int first_ = 0;
    int count_ = 0;
};

} // namespace pellora
