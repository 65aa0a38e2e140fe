#include "app/core/history/usage_report.h"

#include "app/core/history/amount_text.h"
#include "app/core/meter/rate_format.h"

#include <QDateTime>
#include <QTimeZone>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

namespace pellora::history {
namespace {

constexpr std::size_t kDaysListed = 31;
constexpr std::size_t kMonthsListed = 25;

std::string rate(std::uint64_t bytes, std::int64_t measuredMs)
{
    if (measuredMs <= 0)
        return "-";
    const double perSecond = static_cast<double>(bytes) * 1000.0 / static_cast<double>(measuredMs);
    return formatValue(perSecond) + " " + std::string(unitFor(perSecond));
}

std::string padded(const std::string& text, std::size_t width, bool right)
{
    if (text.size() >= width)
        return text;
    const std::string fill(width - text.size(), ' ');
    return right ? fill + text : text + fill;
}

std::string line(const std::string& label, const UsageTotals& totals)
{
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
    day.update(totalsJson(totals));
    return day;
}

std::string csvField(const std::string& text)
{
    if (text.find_first_of(",\"\n\r") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

} // namespace

std::int64_t wholeSeconds(std::int64_t measuredMs)
{
    return (measuredMs + 500) / 1000;
}

std::string usageText(const UsageSummary& summary, const UsageReportScope& scope)
{
    const QDate today = summary.today();
    const QDate lastMonth = today.addMonths(-1);
    return "Usage history of " + names(scope.interfaces) + ", days in " + scope.timeZone + "\n" +
           padded("", 13, false) + padded("Received", 11, true) + padded("Sent", 11, true) +
           padded("Total", 11, true) + "   Average received / sent\n" +
           line("Today", summary.between(today, today)) +
           line("Yesterday", summary.between(today.addDays(-1), today.addDays(-1))) +
           line("Last 7 days", summary.between(today.addDays(-6), today)) +
           line("This month", summary.month(today.year(), today.month())) +
           line("Last month", summary.month(lastMonth.year(), lastMonth.month()));
}

std::string usageJson(const UsageSummary& summary, const UsageReportScope& scope)
{
    nlohmann::ordered_json interfaces = nlohmann::ordered_json::array();
    for (const InterfaceIdentity& interface : scope.interfaces) {
        interfaces.push_back(
            {{"name", interface.name},
             {"address", interface.address.empty() ? nlohmann::ordered_json()
                                                   : nlohmann::ordered_json(interface.address)}});
    }
    nlohmann::ordered_json days = nlohmann::ordered_json::array();
    for (const DayUsage& day : summary.days()) {
        if (days.size() == kDaysListed)
            break;
        days.push_back(dayJson(day.date, day.totals));
    }
    nlohmann::ordered_json months = nlohmann::ordered_json::array();
    for (const MonthUsage& month : summary.months()) {
        if (months.size() == kMonthsListed)
            break;
        nlohmann::ordered_json entry = {
            {"month", QDate(month.year, month.month, 1).toString(QStringLiteral("yyyy-MM")).toStdString()}};
        entry.update(totalsJson(month.totals));
        months.push_back(std::move(entry));
    }
    const nlohmann::ordered_json report = {
        {"version", 1},
        {"timezone", scope.timeZone},
        {"interfaces", std::move(interfaces)},
        {"today", dayJson(summary.today(), summary.between(summary.today(), summary.today()))},
        {"days", std::move(days)},
        {"months", std::move(months)},
    };
    return report.dump(2) + "\n";
}

std::string usageCsvHeader()
{
    return "start_utc,interface,rx,tx,seconds\n";
}

std::string usageCsvLine(const UsageRow& row, const std::string& interfaceName)
{
    const std::string start = QDateTime::fromSecsSinceEpoch(row.startUtc, QTimeZone::utc())
                                  .toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"))
                                  .toStdString();
    return start + "," + csvField(interfaceName) + "," + std::to_string(row.received) + "," +
           std::to_string(row.sent) + "," + std::to_string(wholeSeconds(row.measuredMs)) + "\n";
}

} // namespace pellora::history
