/*
 * Decides which limit notifications a cycle is due, and words the exit status and the line of the
 * command-line check. decideAlerts starts from the record of what was already sent, adds the newly
 * due alerts and returns both, so the caller must keep the returned record for the next decision,
 * as text through toText and fromText between runs. alertExit and alertLine look at the usage
 * alone and take no record.
 */
#include "app/core/history/usage_alerts.h"

#include "app/core/history/amount_text.h"

#include <QStringList>

#include <cmath>

namespace pellora::history {
namespace {

constexpr std::string_view kReached80 = "80";
constexpr std::string_view kReached100 = "100";
constexpr std::string_view kPaceOver = "pace";

// At least 80 % of the limit: from the whole byte that reaches it, ceil(0.8 × limit).
bool reaches80(std::uint64_t used, std::uint64_t limit)
{
    // limit / 5 rounds down, so the threshold rounds up: for 101 bytes it is 101 - 20 = 81.
    // Nothing is multiplied, so a huge limit cannot overflow.
    return used >= limit - limit / 5;
}

bool paceGoesOver(const CycleUsage& usage)
{
    // Reads the limit unchecked, so callers test limited first. A pace equal to the limit is not
    // over, while use equal to it counts as reached.
    return usage.pace && *usage.pace > *usage.limit;
}

bool limited(const CycleUsage& usage)
{
    // Zero counts as no limit, which also keeps alertLine from dividing by it.
    return usage.limit && *usage.limit > 0;
}

} // namespace

std::string AlertRecord::toText() const
{
    if (!cycleFirst.isValid())
        return {};
    std::string text = cycleFirst.toString(Qt::ISODate).toStdString();
    if (reached80)
        text += " " + std::string(kReached80);
    if (reached100)
        text += " " + std::string(kReached100);
    if (paceOver)
        text += " " + std::string(kPaceOver);
    return text;
}

AlertRecord AlertRecord::fromText(std::string_view text)
{
    // QString rather than a string stream: a stream's locale set-up alone would make about 250 kB
    // more of libstdc++ resident at every start.
    const QStringList words = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
                                  .simplified()
                                  .split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    AlertRecord record;
    record.cycleFirst = QDate::fromString(words.first(), Qt::ISODate);
    if (!record.cycleFirst.isValid())
        return {};
    // Order and repeats do not matter, but one unknown word discards the whole record, date
    // included.
    for (const QString& word : words.sliced(1)) {
        if (word == QLatin1StringView(kReached80))
            record.reached80 = true;
        else if (word == QLatin1StringView(kReached100))
            record.reached100 = true;
        else if (word == QLatin1StringView(kPaceOver))
            record.paceOver = true;
        else
            return {};
    }
    return record;
}

AlertDecision decideAlerts(QDate cycleFirst, const CycleUsage& usage, const AlertRecord& fired)
{
    AlertDecision decision;
    decision.record = fired.cycleFirst == cycleFirst ? fired : AlertRecord{cycleFirst};
    if (!limited(usage))
        return decision;
    AlertRecord& record = decision.record;
    if (usage.used >= *usage.limit) {
        if (!record.reached100)
            decision.send.push_back(UsageAlert::Reached100);
        // With 100 bytes used of 100 all three are set; if the limit then rises to 120, the
        // 96-byte threshold is passed but nothing is sent again.
        record.reached80 = record.reached100 = record.paceOver = true;
        return decision;
    }
    if (reaches80(usage.used, *usage.limit) && !record.reached80) {
        decision.send.push_back(UsageAlert::Reached80);
        record.reached80 = true;
    }
    // Checked apart from the 80 % alert, so one decision can send both.
    if (paceGoesOver(usage) && !record.paceOver) {
        decision.send.push_back(UsageAlert::PaceOver);
        record.paceOver = true;
    }
    return decision;
}

AlertExit alertExit(const CycleUsage& usage)
{
    if (!limited(usage))
        return AlertExit::Under;
    if (usage.used >= *usage.limit)
        return AlertExit::Over;
    return paceGoesOver(usage) ? AlertExit::OnPaceOver : AlertExit::Under;
}

std::string alertLine(const CycleUsage& usage)
{
    std::string line = "pellora: this cycle used " + amountText(usage.used);
    if (limited(usage)) {
        // The product is exact below 2^53 bytes, so a whole percentage is never rounded down past.
        const auto percent = static_cast<std::uint64_t>(
            std::floor(static_cast<double>(usage.used) * 100.0 / static_cast<double>(*usage.limit)));
        line += " of " + amountText(*usage.limit) + " (" + std::to_string(percent) + " %)";
    }
    if (usage.pace)
        line += ", on pace for " + amountText(*usage.pace);
    if (!limited(usage))
        line += ", no limit set";
    return line;
}

} // namespace pellora::history
