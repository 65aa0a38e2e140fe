/*
 * Builds the panel's one-line text from the counted interfaces and byte totals. panelDetails
 * appends the parts for today and the cycle only when they are given, and formatBytes scales each
 * total.
 */
#include "app/core/meter/panel_details.h"

#include "app/core/meter/rate_format.h"

#include <QCoreApplication>
#include <QStringList>

namespace pellora {
namespace {

// No list means a source that cannot tell adapters apart, while an empty list means that nothing
// is counted, so the two get different words.
QString countedText(const std::optional<std::vector<std::string>>& counted)
{
    if (!counted)
        return QCoreApplication::translate("PanelDetails", "all adapters");
    if (counted->empty())
        return QCoreApplication::translate("PanelDetails", "no interface");
    QStringList names;
    for (const std::string& name : *counted)
        names.append(QString::fromStdString(name));
    return names.join(QStringLiteral(", "));
}

} // namespace

std::string formatBytes(std::int64_t bytes)
{
    const auto value = static_cast<double>(bytes);
    // The number and the unit come from the same value so that their scales match. Cutting two
    // characters turns a unit such as "GB/s" into "GB", so each unit has to end in a two-character
    // suffix.
    const std::string_view rateUnit = unitFor(value);
    return formatValue(value) + " " + std::string(rateUnit.substr(0, rateUnit.size() - 2));
}

std::string panelDetails(const std::optional<std::vector<std::string>>& counted, CounterSample sinceStart,
                         std::optional<CounterSample> today, std::optional<LimitStanding> cycle)
{
    // One pass over the placeholders: an interface's name may itself hold "%2".
    QString text =
        QCoreApplication::translate("PanelDetails", "Counting %1 \u2014 since start \u2193 %2 \u2191 %3")
            .arg(countedText(counted), QString::fromStdString(formatBytes(sinceStart.received)),
                 QString::fromStdString(formatBytes(sinceStart.sent)));
    // The placeholders are filled in before the piece is appended, so a "%1" in an interface's
    // name is never replaced.
    if (today)
        text += QCoreApplication::translate("PanelDetails", " \u2014 today \u2193 %1 \u2191 %2")
                    .arg(QString::fromStdString(formatBytes(today->received)),
                         QString::fromStdString(formatBytes(today->sent)));
    if (cycle)
        text += QCoreApplication::translate("PanelDetails", " — this cycle %1 of %2")
                    .arg(QString::fromStdString(formatBytes(cycle->used)),
                         QString::fromStdString(formatBytes(cycle->limit)));
    return text.toStdString();
}

} // namespace pellora
