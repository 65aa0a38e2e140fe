#pragma once

#include "app/core/history/usage_types.h"

#include <QDate>
#include <QTimeZone>

#include <cstdint>
#include <vector>

namespace pellora::history {

// A stretch of time over which the local zone keeps one offset from UTC.
struct OffsetPeriod
{
    std::int64_t fromUtc = 0;
    std::int64_t untilUtc = 0; // exclusive
    int offsetSeconds = 0;
};

// Local days and months over UTC seconds, in a zone handed in (the system's at the program's edge).
// Days follow the zone's rules at each moment, so a daylight-saving day has 23 or 25 hours.
//
// A stored quarter-hour belongs to the local day of its first second. Every zone in use today is
// offset from UTC by whole quarter-hours (Asia/Kathmandu's +5:45 puts local midnight at 18:15 UTC),
// so a quarter-hour never straddles a local midnight and days sum exactly.
class LocalCalendar final
{
public:
    explicit LocalCalendar(QTimeZone zone);

    const QTimeZone& zone() const { return zone_; }
    QDate dateOf(std::int64_t utc) const;
    // The first UTC second of a local day.
    std::int64_t startOf(QDate date) const;
    // The periods of one offset that cover [fromUtc, untilUtc), in order; none for an empty range.
    std::vector<OffsetPeriod> periods(std::int64_t fromUtc, std::int64_t untilUtc) const;

private:
    QTimeZone zone_;
};

// One local day's stretch of UTC time, its date as a day number (days since 1970-01-01).
struct DayRange
{
    std::int64_t dayNumber = 0;
    std::int64_t fromUtc = 0;
    std::int64_t untilUtc = 0; // exclusive
    bool operator==(const DayRange&) const = default;
};

// The local days that periods of one offset cover, in order, each cut to the periods' extent: the
// day number of a moment is floor((utc + offset) / 86400).
std::vector<DayRange> dayRanges(const std::vector<OffsetPeriod>& periods);

// The date of a day number.
QDate dateOfDayNumber(std::int64_t dayNumber);

// Received, sent and measured time added up.
struct UsageTotals
{
    std::uint64_t received = 0;
    std::uint64_t sent = 0;
    std::int64_t measuredMs = 0;

    bool holdsData() const { return received > 0 || sent > 0 || measuredMs > 0; }
    UsageTotals& operator+=(const UsageTotals& other);
    bool operator==(const UsageTotals&) const = default;
};

struct DayUsage
{
    QDate date;
    UsageTotals totals;
    bool operator==(const DayUsage&) const = default;
};

// A span's bytes shared among the local days it covers in proportion to its time in each, in whole
// bytes that add up to the span's exactly; an empty span's go to the day it is at. No measured time.
std::vector<DayUsage> spreadOverDays(const CatchUpSpan& span, const LocalCalendar& calendar);

struct MonthUsage
{
    int year = 0;
    int month = 0; // 1 to 12
    UsageTotals totals;
};

// Days and calendar months that hold data, newest first, from day totals in any order (a date may
// come more than once).
class UsageSummary final
{
public:
    UsageSummary(std::vector<DayUsage> days, QDate today);

    QDate today() const { return today_; }
    const std::vector<DayUsage>& days() const { return days_; }
    const std::vector<MonthUsage>& months() const { return months_; }

    // The days from first to last, both included.
    UsageTotals between(QDate first, QDate last) const;
    UsageTotals month(int year, int month) const;

private:
    QDate today_;
    std::vector<DayUsage> days_;
    std::vector<MonthUsage> months_;
};

} // namespace pellora::history
