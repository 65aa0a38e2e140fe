/*
 * Finds the finest time step whose labels fit the given width, together with its ticks. timeAxis
 * walks the ladder of steps, rules out hopeless ones by a bound on their spacing, lists the ticks
 * of the others and measures their labels. Minute and hour ticks are found in wall-clock seconds
 * for each period of constant offset, while longer steps walk through local dates. The tick
 * builders leave each position at 0, and timeAxis fills it in once a step has been accepted.
 */
#include "app/core/graph/time_axis.h"

#include "app/core/history/local_calendar.h"

#include <QDate>

#include <algorithm>
#include <array>
#include <cstdio>

namespace pellora::graph {
namespace {

constexpr std::int64_t kMinute = 60;
constexpr std::int64_t kHour = 3'600;
constexpr std::int64_t kDay = 86'400;
// The most that a change of offset stretches the time between two ticks.
constexpr std::int64_t kLargestShift = kHour;
constexpr int kShortestLabel = 4; // "2026"

// The order from fine to coarse matters: timeAxis returns the first step that fits, and the last
// entry when none does.
constexpr std::array kLadder{
    TimeStep{TimeUnit::Minute, 1},  TimeStep{TimeUnit::Minute, 2},  TimeStep{TimeUnit::Minute, 5},
    TimeStep{TimeUnit::Minute, 10}, TimeStep{TimeUnit::Minute, 15}, TimeStep{TimeUnit::Minute, 30},
    TimeStep{TimeUnit::Hour, 1},    TimeStep{TimeUnit::Hour, 2},    TimeStep{TimeUnit::Hour, 3},
    TimeStep{TimeUnit::Hour, 6},    TimeStep{TimeUnit::Hour, 12},   TimeStep{TimeUnit::Day, 1},
    TimeStep{TimeUnit::Day, 2},     TimeStep{TimeUnit::Day, 7},     TimeStep{TimeUnit::Month, 1},
    TimeStep{TimeUnit::Month, 3},   TimeStep{TimeUnit::Month, 6},   TimeStep{TimeUnit::Year, 1},
    TimeStep{TimeUnit::Year, 2},    TimeStep{TimeUnit::Year, 5},    TimeStep{TimeUnit::Year, 10},
};

constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Day number 0, 1970-01-01, was a Thursday.
constexpr std::int64_t kMondayRemainder = 4;

// The % operator keeps the sign of value, so -1 % 7 is -1 where this gives 6. Times before 1970
// and the negated argument in clockTicks depend on that; by must be positive.
std::int64_t floorMod(std::int64_t value, std::int64_t by)
{
    const std::int64_t remainder = value % by;
    return remainder < 0 ? remainder + by : remainder;
}

std::int64_t dayNumberOf(QDate date)
{
    return date.toJulianDay() - QDate(1970, 1, 1).toJulianDay();
}

// The longest time between two ticks of a step.
std::int64_t longestSpacing(TimeStep step)
{
    switch (step.unit) {
    case TimeUnit::Minute:
        // The added hour covers a repeated one: with five-minute steps 01:55 is ticked on the
        // first pass, and 02:00 can follow 65 minutes later. These results must not be too small,
        // or timeAxis would skip a step that fits.
        return step.count * kMinute + kLargestShift;
    case TimeUnit::Hour:
        return step.count * kHour + kLargestShift;
    case TimeUnit::Day:
        return step.count * kDay + kLargestShift;
    case TimeUnit::Month:
        // Takes every month as 31 days, as the year below is taken as 366, so the result is an
        // upper bound.
        return step.count * 31 * kDay + kLargestShift;
    case TimeUnit::Year:
        return step.count * 366 * kDay + kLargestShift;
    }
    return 0;
}

std::string clockLabel(std::int64_t wallSeconds)
{
    // Brings the time into 0 to 86399 even before 1970: -3600 becomes 82800 and reads "23:00". The
    // text is then five characters and fits the buffer with its terminator.
    const std::int64_t ofDay = floorMod(wallSeconds, kDay);
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "%02d:%02d", static_cast<int>(ofDay / kHour),
                  static_cast<int>(ofDay % kHour / kMinute));
    return text.data();
}

std::string dateLabel(QDate date, TimeUnit unit)
{
    const std::string month = kMonths[static_cast<std::size_t>(date.month() - 1)];
    const std::string year = std::to_string(date.year());
    switch (unit) {
    case TimeUnit::Day:
        return std::to_string(date.day()) + " " + month;
    case TimeUnit::Month:
        return month + " " + year;
    default:
        return year;
    }
}

// Ticks at wall-clock multiples of the step, through each stretch of one offset. A wall time
// that a later stretch repeats is not ticked again; one that falls between stretches is not ticked.
std::vector<TimeTick> clockTicks(std::int64_t fromUtc, std::int64_t untilUtc,
                                 const history::LocalCalendar& calendar, std::int64_t stepSeconds)
{
    std::vector<TimeTick> ticks;
    std::int64_t lastWall = 0;
    for (const history::OffsetPeriod& period : calendar.periods(fromUtc, untilUtc)) {
        const std::int64_t fromWall = period.fromUtc + period.offsetSeconds;
        // Rounds up to the first multiple of the step: from 1000 with a step of 300,
        // floorMod(-1000, 300) is 200 and the first tick is at 1200. Wall second 0 is a midnight
        // and each clock step in the ladder divides a day, so the multiples line up with local
        // midnight.
        std::int64_t wall = fromWall + floorMod(-fromWall, stepSeconds);
        for (; wall < period.untilUtc + period.offsetSeconds; wall += stepSeconds) {
            // The empty check is needed because lastWall starts as a mere 0, which would otherwise
            // suppress first ticks at or before 1970.
            if (!ticks.empty() && wall <= lastWall)
                continue;
            ticks.push_back({wall - period.offsetSeconds, 0.0, clockLabel(wall)});
            lastWall = wall;
        }
    }
    return ticks;
}

bool startsStep(QDate date, TimeStep step)
{
    switch (step.unit) {
    case TimeUnit::Day:
        // Day number 4 was Monday, 5 January 1970. Counting from a fixed day keeps the ticks on
        // the same dates when the range moves.
        return step.count == 7 ? floorMod(dayNumberOf(date), 7) == kMondayRemainder
                               : floorMod(dayNumberOf(date), step.count) == 0;
    case TimeUnit::Month:
        // A count of 3 accepts January, April, July and October.
        return date.day() == 1 && (date.month() - 1) % step.count == 0;
    case TimeUnit::Year:
        return date.day() == 1 && date.month() == 1 && floorMod(date.year(), step.count) == 0;
    default:
        return false;
    }
}

// Ticks at the start of the local days, months or years that begin a step.
std::vector<TimeTick> calendarTicks(std::int64_t fromUtc, std::int64_t untilUtc,
                                    const history::LocalCalendar& calendar, TimeStep step)
{
    std::vector<TimeTick> ticks;
    // The end is exclusive, so a range that ends at midnight does not reach into the next day.
    const QDate last = calendar.dateOf(untilUtc - 1);
    QDate date = calendar.dateOf(fromUtc);
    // Moves back to the first of the month or year. Stepping by months from the 31st would land on
    // other late days, which startsStep never accepts.
    if (step.unit != TimeUnit::Day)
        date = QDate(date.year(), step.unit == TimeUnit::Month ? date.month() : 1, 1);
    for (; date <= last; date = step.unit == TimeUnit::Day
                                    ? date.addDays(1)
                                    : date.addMonths(step.unit == TimeUnit::Month ? 1 : 12)) {
        if (!startsStep(date, step))
            continue;
        const std::int64_t start = calendar.startOf(date);
        // The first date usually begins before the range does, so its start has to be dropped
        // here.
        if (start >= fromUtc && start < untilUtc)
            ticks.push_back({start, 0.0, dateLabel(date, step.unit)});
    }
    return ticks;
}

std::vector<TimeTick> ticksOf(std::int64_t fromUtc, std::int64_t untilUtc,
                              const history::LocalCalendar& calendar, TimeStep step)
{
    if (step.unit == TimeUnit::Minute)
        return clockTicks(fromUtc, untilUtc, calendar, step.count * kMinute);
    if (step.unit == TimeUnit::Hour)
        return clockTicks(fromUtc, untilUtc, calendar, step.count * kHour);
    return calendarTicks(fromUtc, untilUtc, calendar, step);
}

} // namespace

TimeAxis timeAxis(std::int64_t fromUtc, std::int64_t untilUtc, const QTimeZone& zone, double widthPixels,
                  double charWidthPixels)
{
    // The negated comparison also rejects a NaN width. The result holds the default one-minute
    // step and no ticks.
    if (untilUtc <= fromUtc || !(widthPixels > 0.0))
        return {};
    const double charWidth = std::max(1.0, charWidthPixels);
    const double pixelsPerSecond = widthPixels / static_cast<double>(untilUtc - fromUtc);
    const auto labelWidth = [charWidth](const TimeTick& tick) {
        return static_cast<double>(tick.label.size()) * charWidth;
    };
    const history::LocalCalendar calendar(zone);
    // For a day without an offset change on 600 pixels with 7-pixel characters, "HH:mm" labels
    // need 42 pixels between ticks. Hourly ticks are 25 apart and fail, two-hourly ones are 50
    // apart and are returned.
    for (const TimeStep& step : kLadder) {
        // Skips the steps whose ticks are bound to crowd without listing them.
        if (static_cast<double>(longestSpacing(step)) * pixelsPerSecond < (kShortestLabel + 1) * charWidth)
            continue;
        std::vector<TimeTick> ticks = ticksOf(fromUtc, untilUtc, calendar, step);
        // A lone tick has no neighbour to be compared with, so its label is checked against the
        // whole width. An empty list passes: a range with no whole minute in it can return the
        // one-minute step without ticks.
        bool fits = std::all_of(ticks.begin(), ticks.end(),
                                [&](const TimeTick& tick) { return labelWidth(tick) <= widthPixels; });
        for (std::size_t i = 1; fits && i < ticks.size(); ++i) {
            const double apart = static_cast<double>(ticks[i].utc - ticks[i - 1].utc) * pixelsPerSecond;
            // Labels are centred on their ticks, so half of each reaches into the space between
            // them, and one more character keeps them apart.
            fits = apart >= (labelWidth(ticks[i - 1]) + labelWidth(ticks[i])) / 2.0 + charWidth;
        }
        if (!fits)
            continue;
        for (TimeTick& tick : ticks)
            tick.position = static_cast<double>(tick.utc - fromUtc) / static_cast<double>(untilUtc - fromUtc);
        return {step, std::move(ticks)};
    }
    return {kLadder.back(), {}};
}

} // namespace pellora::graph
