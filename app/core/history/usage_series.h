#pragma once

#include "app/core/graph/graph_series.h"
#include "app/core/history/local_calendar.h"
#include "app/core/history/usage_types.h"

#include <QDate>

#include <cstdint>
#include <map>
#include <vector>

namespace pellora::history {

inline constexpr std::int64_t kMinuteSeconds = 60;

// A rate a minute over [fromUtc, untilUtc) (whole minutes) from the minute rows and catch-up spans of
// the interfaces added up: a minute's bytes over the seconds it was counted, that is the most any one
// interface had measured plus its share of a span, at most the minute. A span's bytes are spread over
// the time it covers. A minute with no row and no span, or one that counted no time and moved nothing,
// is a gap.
graph::GraphSeries minuteSeries(std::int64_t fromUtc, std::int64_t untilUtc,
                                const std::vector<UsageRow>& minutes, const std::vector<CatchUpSpan>& spans);

// Day totals by date, with the catch-up spans' bytes shared among the days they cover.
std::map<QDate, UsageTotals> withSpans(std::vector<DayUsage> days, const std::vector<CatchUpSpan>& spans,
                                       const LocalCalendar& calendar);

// A bar a local day from first to last (both included), each the day's local midnight to the next;
// a day that holds no data is a gap. The series spans the days from first to spanLast, which may
// reach past last (the rest of a cycle not yet lived).
graph::GraphSeries dayBars(QDate first, QDate last, QDate spanLast, const std::map<QDate, UsageTotals>& days,
                           const LocalCalendar& calendar);

// A bar a local month for the months from first's to last's (both included) from day totals; a
// month that holds no data is a gap.
graph::GraphSeries monthBars(QDate first, QDate last, const std::map<QDate, UsageTotals>& days,
                             const LocalCalendar& calendar);

// The days from first to last, both included, added up.
UsageTotals totalBetween(const std::map<QDate, UsageTotals>& days, QDate first, QDate last);

} // namespace pellora::history
