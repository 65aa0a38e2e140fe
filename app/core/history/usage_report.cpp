/*
 * Turns a usage summary into the text and JSON reports, and stored rows into CSV. cycleReport
 * comes first: it works out the current and previous billing cycles, their totals and the standing
 * against the limit, and both usageText and usageJson take its result. The text shows the cycles
 * only where the billing day is not the default or a limit is set, whereas the JSON lists them
 * regardless. CSV lines are built row by row and need neither a summary nor a cycle.
 */
#include "app/core/history/usage_report.h"

#include "app/core/history/amount_text.h"
#include "app/core/meter/rate_format.h"

#include <QDateTime>
#include <QTimeZone>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pellora::history {
namespace {

constexpr std::size_t kDaysListed = 31;
constexpr std::size_t kMonthsListed = 25;

std::string rate(std::uint64_t bytes, std::int64_t measuredMs)
{
    // Traffic with no measured time has no average; this also avoids dividing by zero.
    if (measuredMs <= 0)
        return "-";
    // Milliseconds become seconds here: 1,500,000 bytes in 60,000 ms give 25,000 per second.
    const double perSecond = static_cast<double>(bytes) * 1000.0 / static_cast<double>(measuredMs);
    return formatValue(perSecond) + " " + std::string(unitFor(perSecond));
}

std::string padded(const std::string& text, std::size_t width, bool right)
{
    // Longer text is returned whole, so a wide amount shifts its row but loses no digits. The
    // width counts bytes, not characters.
    if (text.size() >= width)
        return text;
    const std::string fill(width - text.size(), ' ');
    return right ? fill + text : text + fill;
}

std::string line(const std::string& label, const UsageTotals& totals)
{
    // The widths 13, 11, 11 and 11 match the heading row in usageText, so change them together.
    // Both averages divide by the same measured time.
    return padded(label, 13, false) + padded(amountText(totals.received), 11, true) +
           padded(amountText(totals.sent), 11, true) +
           padded(amountText(totals.received + totals.sent), 11, true) + "   " +
           rate(totals.received, totals.measuredMs) + " / " + rate(totals.sent, totals.measuredMs) + "\n";
}

std::string names(const std::vector<InterfaceIdentity>& interfaces)
{
    std::string text;
    for (const InterfaceIdentity& interface : interfaces)
        text += (text.empty() ? "" : ", ") + interface.name;
    return text.empty() ? "none" : text;
}

nlohmann::ordered_json totalsJson(const UsageTotals& totals)
{
    return {{"rx", totals.received}, {"tx", totals.sent}, {"seconds", wholeSeconds(totals.measuredMs)}};
}

nlohmann::ordered_json dayJson(QDate date, const UsageTotals& totals)
{
    nlohmann::ordered_json day = {{"date", date.toString(Qt::ISODate).toStdString()}};
    // update appends the totals after the date, and ordered_json keeps that order in the output.
    day.update(totalsJson(totals));
    return day;
}

nlohmann::ordered_json cycleJson(const BillingCycle& cycle, const UsageTotals& totals)
{
    nlohmann::ordered_json entry = {{"first", cycle.first.toString(Qt::ISODate).toStdString()},
                                    {"last", cycle.last.toString(Qt::ISODate).toStdString()}};
    entry.update(totalsJson(totals));
    return entry;
}

std::string dates(const BillingCycle& cycle)
{
    return cycle.first.toString(Qt::ISODate).toStdString() + " to " +
           cycle.last.toString(Qt::ISODate).toStdString();
}

std::string cycleLines(const CycleReport& cycles)
{
    if (!cycles.shownInText())
        return {};
    std::string text = line("This cycle", cycles.currentTotals) + line("Last cycle", cycles.previousTotals) +
                       "This cycle runs " + dates(cycles.current) + ", " + std::to_string(cycles.daysLeft) +
                       (cycles.daysLeft == 1 ? " day" : " days") + " left; last cycle ran " +
                       dates(cycles.previous) + "\n";
    // A changed billing day alone brings the cycles into the text, so the limit needs its own
    // test.
    if (const CycleUsage& standing = cycles.standing; standing.limit) {
        // Rounded down: a fraction of 0.996 shows as 99 %.
        const auto percent =
            static_cast<std::uint64_t>(std::floor(fractionUsed(standing.used, *standing.limit) * 100.0));
        text += "Limit " + amountText(*standing.limit) + " a cycle (" +
                std::string(limitCountingText(cycles.settings.counting)) + "): " + amountText(standing.used) +
                " used (" + std::to_string(percent) + " %)" +
                (standing.pace ? ", on pace for " + amountText(*standing.pace) : std::string()) + "\n";
    }
    return text;
}

std::string csvField(const std::string& text)
{
    if (text.find_first_of(",\"\n\r") == std::string::npos)
        return text;
    std::string quoted = "\"";
    // Quotes are doubled inside a quoted field, so a"b becomes "a""b".
    for (const char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

} // namespace

std::int64_t wholeSeconds(std::int64_t measuredMs)
{
    // Adding half a second rounds to the nearest second: 1499 ms give 1, 1500 ms give 2, and 499
    // ms give 0. This holds for amounts of zero or more.
    return (measuredMs + 500) / 1000;
}

bool CycleReport::shownInText() const
{
    // A billing day equal to the default one counts as not set.
    return settings.billingDay != BillingDay() || settings.limitBytes;
}

CycleReport cycleReport(const UsageSummary& summary, const BillingSettings& settings,
                        const LocalCalendar& calendar, std::int64_t utcNow)
{
    CycleReport report;
    report.settings = settings;
    report.current = cycleContaining(summary.today(), settings.billingDay);
    report.previous = previousCycle(report.current, settings.billingDay);
    // These sums see only the days the summary was read with, so its reach has to go back to the
    // previous cycle's first day, or that cycle's total comes out short.
    report.currentTotals = summary.between(report.current.first, report.current.last);
    report.previousTotals = summary.between(report.previous.first, report.previous.last);
    // Needs currentTotals from above. utcNow should fall on summary.today(), since the cycle's
    // dates follow the summary while the standing follows utcNow.
    report.standing =
        cycleUsage(report.currentTotals, settings, utcRangeOf(report.current, calendar), utcNow);
    report.daysLeft = daysLeft(report.current, summary.today());
    return report;
}

std::string usageText(const UsageSummary& summary, const UsageReportScope& scope, const CycleReport& cycles)
{
    const QDate today = summary.today();
    // Qt clamps the day, so 31 March minus one month is the last day of February and not a date in
    // March; only its year and month are used.
    const QDate lastMonth = today.addMonths(-1);
    // For the seven-day line, today minus 6 through today makes seven days with both ends counted.
    return "Usage history of " + names(scope.interfaces) + ", days in " + scope.timeZone + "\n" +
           padded("", 13, false) + padded("Received", 11, true) + padded("Sent", 11, true) +
           padded("Total", 11, true) + "   Average received / sent\n" +
           line("Today", summary.between(today, today)) +
           line("Yesterday", summary.between(today.addDays(-1), today.addDays(-1))) +
           line("Last 7 days", summary.between(today.addDays(-6), today)) +
           line("This month", summary.month(today.year(), today.month())) +
           line("Last month", summary.month(lastMonth.year(), lastMonth.month())) + cycleLines(cycles);
}

std::string usageJson(const UsageSummary& summary, const UsageReportScope& scope, const CycleReport& cycles)
{
    nlohmann::ordered_json interfaces = nlohmann::ordered_json::array();
    for (const InterfaceIdentity& interface : scope.interfaces) {
        // A default-constructed ordered_json is null, so an interface without a permanent address
        // gets null rather than an empty string.
        interfaces.push_back(
            {{"name", interface.name},
             {"address", interface.address.empty() ? nlohmann::ordered_json()
                                                   : nlohmann::ordered_json(interface.address)}});
    }
    nlohmann::ordered_json days = nlohmann::ordered_json::array();
    for (const DayUsage& day : summary.days()) {
        // readUsageSummary leaves out days without data, so 31 entries can stretch over more than
        // 31 calendar days.
        if (days.size() == kDaysListed)
            break;
        days.push_back(dayJson(day.date, day.totals));
    }
    nlohmann::ordered_json months = nlohmann::ordered_json::array();
    for (const MonthUsage& month : summary.months()) {
        if (months.size() == kMonthsListed)
            break;
        // The QDate serves only to format the month: year 2026 and month 3 give "2026-03".
        nlohmann::ordered_json entry = {
            {"month", QDate(month.year, month.month, 1).toString(QStringLiteral("yyyy-MM")).toStdString()}};
        entry.update(totalsJson(month.totals));
        months.push_back(std::move(entry));
    }
    nlohmann::ordered_json current = cycleJson(cycles.current, cycles.currentTotals);
    // Must be set before current is moved into the list below; the previous cycle's entry has no
    // such key.
    current["days_left"] = cycles.daysLeft;
    nlohmann::ordered_json cycleList = nlohmann::ordered_json::array(
        {std::move(current), cycleJson(cycles.previous, cycles.previousTotals)});
    // limit starts as null so that the key is there even without a limit, and the assignment below
    // keeps its place in the order. today is asked for by date, so it has an entry even when the
    // day holds no data.
    nlohmann::ordered_json report = {
        {"version", 1},
        {"timezone", scope.timeZone},
        {"interfaces", std::move(interfaces)},
        {"today", dayJson(summary.today(), summary.between(summary.today(), summary.today()))},
        {"days", std::move(days)},
        {"months", std::move(months)},
        {"billing_day", cycles.settings.billingDay.day()},
        {"cycles", std::move(cycleList)},
        {"limit", nullptr},
    };
    if (const CycleUsage& standing = cycles.standing; standing.limit) {
        // fraction is passed on without the rounding to a whole percentage that the text does;
        // pace is null while there is none.
        report["limit"] = {
            {"bytes", *standing.limit},
            {"text", limitText(*standing.limit)},
            {"counts", std::string(limitCountingText(cycles.settings.counting))},
            {"used", standing.used},
            {"fraction", fractionUsed(standing.used, *standing.limit)},
            {"pace", standing.pace ? nlohmann::ordered_json(*standing.pace) : nlohmann::ordered_json()},
        };
    }
    return report.dump(2) + "\n";
}

std::string usageCsvHeader()
{
    // The columns must stay in the order in which usageCsvLine writes them.
    return "start_utc,interface,rx,tx,seconds\n";
}

std::string usageCsvLine(const UsageRow& row, const std::string& interfaceName)
{
    // Formats in UTC whatever the local zone is; second 0 gives 1970-01-01T00:00:00Z.
    const std::string start = QDateTime::fromSecsSinceEpoch(row.startUtc, QTimeZone::utc())
                                  .toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"))
                                  .toStdString();
    // The name comes in separately, as rows from forEachQuarter carry only the interface's id as
    // their key. It is the one field that may need quoting.
    return start + "," + csvField(interfaceName) + "," + std::to_string(row.received) + "," +
           std::to_string(row.sent) + "," + std::to_string(wholeSeconds(row.measuredMs)) + "\n";
}

} // namespace pellora::history
