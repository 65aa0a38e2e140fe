#pragma once

#include <QTimeZone>

#include <cstdint>
#include <string>
#include <vector>

namespace pellora::graph {

enum class TimeUnit {
    Minute,
    Hour,
    Day,
    Month,
    Year,
};

// The distance between two ticks: one of 1, 2, 5, 10, 15, 30 minutes; 1, 2, 3, 6, 12 hours;
// 1, 2, 7 days; 1, 3, 6 months; 1, 2, 5, 10 years.
struct TimeStep
{
    TimeUnit unit = TimeUnit::Minute;
    int count = 1;
    bool operator==(const TimeStep&) const = default;
};

struct TimeTick
{
    std::int64_t utc = 0;
    double position = 0.0; // 0 at the range's start, 1 at its end
    std::string label;     // "07:45", "19 Dec", "Dec 2026" or "2026"
    bool operator==(const TimeTick&) const = default;
};

struct TimeAxis
{
    TimeStep step;
    std::vector<TimeTick> ticks; // in order, within [fromUtc, untilUtc)
};

// Ticks at round local times of the zone over the UTC range [fromUtc, untilUtc), drawn across
// widthPixels. The step is the finest whose labels, centred on their ticks and charWidthPixels (at
// least 1) a character wide, stay at least a character apart; when none fits (a single label is wider
// than the range) there are no ticks.
//
// Sub-day steps tick at local wall-clock times that are multiples of the step after local
// midnight, labelled "HH:mm": an hour that daylight saving skips has no tick, one that it repeats
// is ticked once, at its first pass. Day steps tick at the start of local days ("19 Dec"; two days
// on even day numbers since 1970-01-01, seven days on Mondays), month steps at the start of months
// ("Dec 2026"; three and six months from January), year steps at the start of years ("2026";
// years that are multiples of the count). Month names are English whatever the locale.
TimeAxis timeAxis(std::int64_t fromUtc, std::int64_t untilUtc, const QTimeZone& zone, double widthPixels,
                  double charWidthPixels);

} // namespace pellora::graph
