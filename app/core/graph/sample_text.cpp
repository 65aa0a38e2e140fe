/*
 * Writes a graph sample as one line of text: its local time span, then its two figures or the
 * words for a gap. sampleText gets the time from spanText and each direction's number from figure,
 * which chooses rate or amount formatting by the series kind. Nothing is kept between calls.
 */
#include "app/core/graph/sample_text.h"

#include "app/core/history/amount_text.h"
#include "app/core/meter/rate_format.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace pellora::graph {
namespace {

QDateTime localAt(std::int64_t utc, const QTimeZone& zone)
{
    return QDateTime::fromSecsSinceEpoch(utc, zone);
}

bool isMidnight(const QDateTime& moment)
{
    return moment.time() == QTime(0, 0);
}

std::string text(const QDateTime& moment, const char* format)
{
    return QLocale::c().toString(moment, QString::fromLatin1(format)).toStdString();
}

std::string figure(double value, SeriesKind kind)
{
    // Replaces NaN, infinite and negative values by 0 before llround and the unsigned cast, which
    // have no meaningful result for them.
    const double bytes = std::isfinite(value) && value > 0 ? value : 0;
    if (kind == SeriesKind::rate)
        return formatValue(bytes) + " " + std::string(unitFor(bytes));
    return history::amountText(static_cast<std::uint64_t>(std::llround(bytes)));
}

} // namespace

std::string spanText(std::int64_t fromUtc, std::int64_t untilUtc, const QTimeZone& zone)
{
    const QDateTime from = localAt(fromUtc, zone);
    const QDateTime until = localAt(untilUtc, zone);
    // The end is exclusive, so 1 Dec 00:00 to 1 Jan 00:00 is the whole of December. Longer runs of
    // whole days fall through to the dated form below.
    if (isMidnight(from) && isMidnight(until)) {
        const QDate first = from.date();
        if (first.day() == 1 && until.date() == first.addMonths(1))
            return text(from, "MMM yyyy");
        if (until.date() == first.addDays(1))
            return text(from, "d MMM yyyy");
    }
    // An end at the next midnight still belongs to the starting day, so the last hour reads
    // "23:00–00:00" without dates.
    const bool sameDay =
        from.date() == until.date() || (isMidnight(until) && until.date() == from.date().addDays(1));
    const bool seconds = from.time().second() != 0 || until.time().second() != 0;
    const char* clock = seconds ? "HH:mm:ss" : "HH:mm";
    if (sameDay)
        return text(from, clock) + "–" + text(until, clock);
    const std::string dated = std::string("d MMM ") + clock;
    return text(from, dated.c_str()) + "–" + text(until, dated.c_str());
}

std::string sampleText(const GraphSample& sample, SeriesKind kind, const QTimeZone& zone)
{
    const std::string span = spanText(sample.fromUtc, sample.untilUtc, zone);
    if (sample.gap)
        return span + " " +
               QCoreApplication::translate("pellora::history::UsageGraph", "not measured").toStdString();
    return span + " ↓ " + figure(sample.received, kind) + " ↑ " + figure(sample.sent, kind);
}

} // namespace pellora::graph
