#include "host/usage_report.h"

#include "app/core/history/local_calendar.h"
#include "app/core/history/usage_report.h"

#include <QFileInfo>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace pellora::host {
namespace {

using history::UsageReader;

int fail(std::FILE* err, const std::string& line)
{
    std::fputs(("pellora: " + line + "\n").c_str(), err);
    return 1;
}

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
            if (std::find_if(chosen.begin(), chosen.end(),
                             [&](const auto& c) { return c.id == interface.id; }) == chosen.end())
                chosen.push_back(interface);
        }
        if (!found)
            return fail(err, "the usage history holds no interface named " + name);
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
    // The text goes back to the start of last month; the JSON lists up to 31 days and 25 months.
    const history::SummaryReach reach = request.format == UsageRequest::Format::json
                                            ? history::SummaryReach{today, 31, 25}
                                            : history::SummaryReach{today.addMonths(-1), 0, 0};
    const history::UsageSummary summary = history::readUsageSummary(reader, ids, calendar, utcNow, reach);
    const std::string text = request.format == UsageRequest::Format::json
                                 ? history::usageJson(summary, scope)
                                 : history::usageText(summary, scope);
    std::fputs(text.c_str(), out);
    return 0;
}

} // namespace

int printUsageReport(const UsageRequest& request, const QString& databasePath,
                     const history::HistoryModuleSource& history, const QTimeZone& zone, std::int64_t utcNow,
                     std::FILE* out, std::FILE* err)
{
    if (!QFileInfo::exists(databasePath))
        return fail(err, openingFailure(UsageReader::Opening::absent, {}, databasePath));
    std::string why;
    const history::HistoryModule* module = history(why);
    if (!module)
        return fail(err, openingFailure(UsageReader::Opening::failed, why, databasePath));
    const std::unique_ptr<UsageReader> reader = module->reader(history::Reading::whole);
    const UsageReader::Opening opening = reader->open(databasePath);
    if (opening != UsageReader::Opening::opened)
        return fail(err, openingFailure(opening, reader->error(), databasePath));
    try {
        return report(*reader, request, zone, utcNow, out, err);
    } catch (const history::UsageReadError& error) {
        return fail(err, openingFailure(error.damaged() ? UsageReader::Opening::damaged
                                                        : UsageReader::Opening::failed,
                                        error.what(), databasePath));
    }
}

} // namespace pellora::host
