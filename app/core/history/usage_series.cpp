/*
 * Turns stored traffic into graph samples: a rate for each minute, or a byte amount for each local
 * day or month. The day and month graphs read a map from date to totals, which withSpans can build
 * from stored days and catch-up spans; monthBars sums it through totalBetween. minuteSeries needs
 * no such map, as it spreads the spans over its minutes itself. The functions keep nothing between
 * calls, and a period without data still gets a sample, marked as a gap.
 */
#include "app/core/history/usage_series.h"

#include <algorithm>

namespace pellora::history {
namespace {

// Collects one minute's traffic before its rate is worked out. Seconds are kept apart by interface
// because interfaces are measured side by side: two that counted 60 seconds each make 60, not 120.
struct Minute
{
    double received = 0;
    double sent = 0;
    std::map<std::string, double> counted; // seconds, by interface
    bool touched = false;
};

graph::GraphSample amountSample(std::int64_t fromUtc, std::int64_t untilUtc, const UsageTotals& totals)
{
    return {fromUtc, untilUtc, static_cast<double>(totals.received), static_cast<double>(totals.sent),
            !totals.holdsData()};
}

} // namespace

graph::GraphSeries minuteSeries(std::int64_t fromUtc, std::int64_t untilUtc,
                                const std::vector<UsageRow>& minutes, const std::vector<CatchUpSpan>& spans)
{
    graph::GraphSeries series{graph::SeriesKind::rate, graph::SeriesShape::line, fromUtc, untilUtc, {}};
    if (untilUtc <= fromUtc)
        return series;
    std::vector<Minute> buckets(static_cast<std::size_t>((untilUtc - fromUtc) / kMinuteSeconds));
    const auto bucketAt = [&](std::int64_t utc) -> Minute* {
        if (utc < fromUtc || utc >= untilUtc)
            return nullptr;
        const auto index = static_cast<std::size_t>((utc - fromUtc) / kMinuteSeconds);
        // If the range is not whole minutes, the division above drops the remainder, and a time
        // within it would index past the end without this check.
        return index < buckets.size() ? &buckets[index] : nullptr;
    };
    for (const UsageRow& row : minutes) {
        if (Minute* minute = bucketAt(row.startUtc)) {
            minute->received += static_cast<double>(row.received);
            minute->sent += static_cast<double>(row.sent);
            minute->counted[row.key] += static_cast<double>(row.measuredMs) / 1000.0;
            minute->touched = true;
        }
    }
    for (const CatchUpSpan& span : spans) {
        // A span without length would divide by zero below, so its bytes go whole into one minute
        // and add no counted time.
        if (span.endUtc == span.startUtc) {
            if (Minute* minute = bucketAt(span.startUtc)) {
                minute->received += static_cast<double>(span.received);
                minute->sent += static_cast<double>(span.sent);
                minute->touched = true;
            }
            continue;
        }
        // Shares are taken of the full length, not of the part inside the range, so the bytes that
        // belong outside it are left out.
        const double length = static_cast<double>(span.endUtc - span.startUtc);
        const std::int64_t first = std::max(span.startUtc, fromUtc);
        const std::int64_t last = std::min(span.endUtc, untilUtc);
        // Steps along the minute grid that starts at fromUtc. With fromUtc 0, a span from 90 to
        // 210 overlaps the minutes at 60, 120 and 180 by 30, 60 and 30 seconds, which get a
        // quarter, a half and a quarter of its bytes.
        for (std::int64_t at = first - (first - fromUtc) % kMinuteSeconds; at < last; at += kMinuteSeconds) {
            const double overlap =
                static_cast<double>(std::min(last, at + kMinuteSeconds) - std::max(first, at));
            Minute* minute = bucketAt(at);
            if (!minute || overlap <= 0)
                continue;
            minute->received += static_cast<double>(span.received) * overlap / length;
            minute->sent += static_cast<double>(span.sent) * overlap / length;
            minute->counted[span.key] += overlap;
            minute->touched = true;
        }
    }
    series.samples.reserve(buckets.size());
    for (std::size_t i = 0; i < buckets.size(); ++i) {
        const Minute& minute = buckets[i];
        const std::int64_t start = fromUtc + static_cast<std::int64_t>(i) * kMinuteSeconds;
        double seconds = 0;
        for (const auto& [key, counted] : minute.counted)
            seconds = std::max(seconds, counted);
        const bool moved = minute.received > 0 || minute.sent > 0;
        graph::GraphSample sample{start, start + kMinuteSeconds, 0, 0,
                                  !minute.touched || (seconds <= 0 && !moved)};
        if (!sample.gap) {
            // Bytes without counted time (an empty span's) are spread over the whole minute.
            const double over =
                seconds > 0 ? std::min(seconds, double(kMinuteSeconds)) : double(kMinuteSeconds);
            // A minute with 6000 bytes and 30 counted seconds shows 200 bytes a second, not 100.
            sample.received = minute.received / over;
            sample.sent = minute.sent / over;
        }
        series.samples.push_back(sample);
    }
    return series;
}

std::map<QDate, UsageTotals> withSpans(std::vector<DayUsage> days, const std::vector<CatchUpSpan>& spans,
                                       const LocalCalendar& calendar)
{
    std::map<QDate, UsageTotals> result;
    // Adding to the entry, which starts out empty, lets several items for one date sum up instead
    // of replacing each other.
    for (const DayUsage& day : days)
        result[day.date] += day.totals;
    for (const CatchUpSpan& span : spans) {
        for (const DayUsage& day : spreadOverDays(span, calendar))
            result[day.date] += day.totals;
    }
    return result;
}

graph::GraphSeries dayBars(QDate first, QDate last, QDate spanLast, const std::map<QDate, UsageTotals>& days,
                           const LocalCalendar& calendar)
{
    graph::GraphSeries series{graph::SeriesKind::amount,
                              graph::SeriesShape::bars,
                              calendar.startOf(first),
                              calendar.startOf(std::max(last, spanLast).addDays(1)),
                              {}};
    // Each bar starts where the one before ended, so bars meet exactly even when a clock change
    // makes a day shorter or longer than 24 hours.
    std::int64_t from = series.fromUtc;
    for (QDate date = first; date <= last; date = date.addDays(1)) {
        const std::int64_t until = calendar.startOf(date.addDays(1));
        const auto found = days.find(date);
        series.samples.push_back(
            amountSample(from, until, found == days.end() ? UsageTotals{} : found->second));
        from = until;
    }
    return series;
}

graph::GraphSeries monthBars(QDate first, QDate last, const std::map<QDate, UsageTotals>& days,
                             const LocalCalendar& calendar)
{
    // Both ends move to the 1st, so stepping by a month cannot be clamped by a short month, and
    // the end months are summed whole from what the map holds.
    const QDate firstMonth(first.year(), first.month(), 1);
    const QDate lastMonth(last.year(), last.month(), 1);
    graph::GraphSeries series{graph::SeriesKind::amount,
                              graph::SeriesShape::bars,
                              calendar.startOf(firstMonth),
                              calendar.startOf(lastMonth.addMonths(1)),
                              {}};
    std::int64_t from = series.fromUtc;
    for (QDate month = firstMonth; month <= lastMonth; month = month.addMonths(1)) {
        const QDate next = month.addMonths(1);
        const std::int64_t until = calendar.startOf(next);
        series.samples.push_back(amountSample(from, until, totalBetween(days, month, next.addDays(-1))));
        from = until;
    }
    return series;
}

UsageTotals totalBetween(const std::map<QDate, UsageTotals>& days, QDate first, QDate last)
{
    UsageTotals totals;
    // Dates missing from the map are passed over. A range with first after last ends at once and
    // gives empty totals.
    for (auto day = days.lower_bound(first); day != days.end() && day->first <= last; ++day)
        totals += day->second;
    return totals;
}

} // namespace pellora::history
