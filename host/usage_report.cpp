/*
 * Answers a request for the recorded usage with text on a stream and an exit status.
 * printUsageReport checks that the database is there, gets the history module, opens a reader and
 * hands it to report. That settles the interfaces first, then either writes CSV rows as they are
 * read or builds one summary for the text, the JSON or the alert line. Failures of both go through
 * fail, as one line on err. readBillingSettings stands apart and takes the billing part out of the
 * settings file.
 */
#include "host/usage_report.h"

#include "app/core/history/local_calendar.h"
#include "app/core/history/usage_alerts.h"
#include "app/core/history/usage_report.h"
#include "app/core/settings/ini_text.h"
#include "app/core/settings/setting_values.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace pellora::host {
namespace {

using history::UsageReader;

// Lies outside 0, 1 and 2, which the alert's own verdicts use, so a caller can tell an unreadable
// history from a passed limit.
constexpr int kAlertUnreadable = 3;

int fail(std::FILE* err, const std::string& line, int status = 1)
{
    std::fputs(("pellora: " + line + "\n").c_str(), err);
    return status;
}

int printAlert(const history::CycleReport& cycles, std::FILE* out)
{
    std::fputs((history::alertLine(cycles.standing) + "\n").c_str(), out);
    return static_cast<int>(history::alertExit(cycles.standing));
}

// The error text is used only for damaged and failed. Callers do not pass opened, which shares the
// general sentence at the end.
std::string openingFailure(UsageReader::Opening opening, const std::string& error, const QString& path)
{
    const std::string file = path.toStdString();
    switch (opening) {
    case UsageReader::Opening::absent:
        return "no usage history has been kept; tick \"Keep usage history\" in pellora's menu to start one";
    case UsageReader::Opening::damaged:
        return "the usage history " + file + " is damaged (" + error + ")";
    case UsageReader::Opening::newer:
        return "the usage history " + file + " was written by a newer pellora";
    case UsageReader::Opening::failed:
    case UsageReader::Opening::opened:
        break;
    }
    return "cannot read the usage history " + file + " (" + error + ")";
}

// The reader must be open already. A read that fails throws UsageReadError through here to
// printUsageReport, which words it.
int report(UsageReader& reader, const UsageRequest& request, const QTimeZone& zone, std::int64_t utcNow,
           std::FILE* out, std::FILE* err)
{
    std::vector<history::StoredInterface> chosen;
    const std::vector<history::StoredInterface> stored = reader.interfaces();
    for (const QString& wanted : request.interfaces) {
        const std::string name = wanted.toStdString();
        bool found = false;
        for (const history::StoredInterface& interface : stored) {
            if (interface.identity.name != name && interface.identity.address != name)
                continue;
            found = true;
            // One interface can be asked for twice, by name and by hardware address; comparing ids
            // keeps it in the list once. The loop does not stop at a match, so each stored
            // interface that fits is taken.
            if (std::find_if(chosen.begin(), chosen.end(),
                             [&](const auto& c) { return c.id == interface.id; }) == chosen.end())
                chosen.push_back(interface);
        }
        if (!found)
            return fail(err, "the usage history holds no interface named " + name,
                        request.alert ? kAlertUnreadable : 1);
    }
    if (request.interfaces.isEmpty())
        chosen = stored;

    std::vector<std::int64_t> ids;
    history::UsageReportScope scope{zone.id().toStdString(), {}};
    std::map<std::string, std::string> names; // by id as text
    for (const history::StoredInterface& interface : chosen) {
        ids.push_back(interface.id);
        scope.interfaces.push_back(interface.identity);
        names[std::to_string(interface.id)] = interface.identity.name;
    }

    if (request.format == UsageRequest::Format::csv) {
        std::string text = history::usageCsvHeader();
        // Rows go out in pieces, once more than 65536 characters have gathered, so a long history
        // is not held in memory whole. If a read fails midway, the rows already written stay on
        // out, and only the line on err and the status tell of it.
        reader.forEachQuarter(ids, [&](const history::UsageRow& row) {
            text += history::usageCsvLine(row, names[row.key]);
            if (text.size() > 1 << 16) {
                std::fputs(text.c_str(), out);
                text.clear();
            }
        });
        std::fputs(text.c_str(), out);
        return 0;
    }
    const history::LocalCalendar calendar(zone);
    const QDate today = calendar.dateOf(utcNow);
    // The text goes back to the start of last month and the last cycle; the JSON lists up to 31
    // days and 25 months.
    const QDate lastCycle =
        history::previousCycle(history::cycleContaining(today, request.billing.billingDay),
                               request.billing.billingDay)
            .first;
    // The earlier date wins. If today is 20 March and the last cycle began on 25 January, the text
    // reaches back to 25 January, not just to 20 February.
    const history::SummaryReach reach =
        request.format == UsageRequest::Format::json
            ? history::SummaryReach{std::min(today, lastCycle), 31, 25}
            : history::SummaryReach{std::min(today.addMonths(-1), lastCycle), 0, 0};
    const history::UsageSummary summary = history::readUsageSummary(reader, ids, calendar, utcNow, reach);
    const history::CycleReport cycles = history::cycleReport(summary, request.billing, calendar, utcNow);
    if (request.alert)
        return printAlert(cycles, out);
    const std::string text = request.format == UsageRequest::Format::json
                                 ? history::usageJson(summary, scope, cycles)
                                 : history::usageText(summary, scope, cycles);
    std::fputs(text.c_str(), out);
    return 0;
}

} // namespace

history::BillingSettings readBillingSettings(const QString& settingsPath)
{
    // Read only where it is a plain file: a FIFO in its place would hold the command for good.
    QFile file(settingsPath);
    if (!QFileInfo(settingsPath).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    // Reads at most one byte over the limit: a huge file is not loaded whole, yet a text that is
    // too long still differs from one that just fits.
    const std::optional<IniEntries> entries = parseIniText(file.read(kIniTextLimit + 1));
    if (!entries)
        return {};
    // A key the file lacks is handed on as an invalid QVariant. Of the settings parsed, only the
    // billing part is kept.
    return parseSettings([&](const char* key) {
               const QByteArray* written = findIniEntry(*entries, key);
               return written ? iniValue(*written) : QVariant();
           })
        .billing;
}

int printUsageReport(const UsageRequest& request, const QString& databasePath,
                     const history::HistoryModuleSource& history, const QTimeZone& zone, std::int64_t utcNow,
                     std::FILE* out, std::FILE* err)
{
    const int failed = request.alert ? kAlertUnreadable : 1;
    // A history never kept counts as nothing used.
    const auto nothingUsed = [&] {
        // An empty summary dated today takes the same way to the line and the status as a real
        // one, so the limit is judged in one place.
        const history::LocalCalendar calendar(zone);
        return printAlert(history::cycleReport(history::UsageSummary({}, calendar.dateOf(utcNow)),
                                               request.billing, calendar, utcNow),
                          out);
    };
    if (!QFileInfo::exists(databasePath)) {
        return request.alert
                   ? nothingUsed()
                   : fail(err, openingFailure(UsageReader::Opening::absent, {}, databasePath), failed);
    }
    std::string why;
    const history::HistoryModule* module = history(why);
    if (!module)
        return fail(err, openingFailure(UsageReader::Opening::failed, why, databasePath), failed);
    const std::unique_ptr<UsageReader> reader = module->reader(history::ReaderUse::report);
    const UsageReader::Opening opening = reader->open(databasePath);
    // The file can vanish between the check above and the open, so the reader's own absent has to
    // count as nothing used as well.
    if (opening == UsageReader::Opening::absent && request.alert)
        return nothingUsed();
    if (opening != UsageReader::Opening::opened)
        return fail(err, openingFailure(opening, reader->error(), databasePath), failed);
    try {
        return report(*reader, request, zone, utcNow, out, err);
    } catch (const history::UsageReadError& error) {
        return fail(
            err,
            openingFailure(error.damaged() ? UsageReader::Opening::damaged : UsageReader::Opening::failed,
                           error.what(), databasePath),
            failed);
    }
}

} // namespace pellora::host
