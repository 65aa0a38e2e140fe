#pragma once

#include <cstdint>
#include <vector>

namespace pellora::graph {

// The usage history window's views: the live minutes from memory, and the stored history by day,
// billing cycle and year.
enum class UsageView { live, day, month, year };

// What the vertical axis counts: a rate (bytes a second, the live view) or an amount (bytes).
enum class SeriesKind { rate, amount };

// A line of points (live, day) or a bar a stretch (month: a bar a day, year: a bar a month).
enum class SeriesShape { line, bars };

// One point or bar: a stretch of UTC time and what moved in it. A stretch nobody measured is a gap,
// drawn shaded and never as zero.
struct GraphSample
{
    std::int64_t fromUtc = 0;  // seconds since the epoch
    std::int64_t untilUtc = 0; // exclusive
    double received = 0;       // download: bytes a second for a rate, bytes for an amount
    double sent = 0;           // upload, likewise
    bool gap = false;
    bool operator==(const GraphSample&) const = default;
};

// A graph's data: the time its horizontal axis spans and the samples in it, oldest first.
struct GraphSeries
{
    SeriesKind kind = SeriesKind::rate;
    SeriesShape shape = SeriesShape::line;
    std::int64_t fromUtc = 0;
    std::int64_t untilUtc = 0; // exclusive
    std::vector<GraphSample> samples;
    bool operator==(const GraphSeries&) const = default;
};

} // namespace pellora::graph
