/*
 * Turns the running meter's reads into stored history and watches the data limit. setKept builds
 * the store and the MeterRecording over it, and whether recording_ is set is the one test of the
 * history being kept. afterRead passes the counters on, and when that leads to a write, afterWrite
 * reads the billing cycle back from the database and settles the alerts. The recording works on
 * the store, so the recording must be let go first.
 */
#include "app/impl/history/usage_recording.h"

#include "app/core/history/billing_cycle.h"
#include "app/core/history/boot_id.h"
#include "app/core/logging.h"
#include "app/impl/history/sleep_watch.h"
#include "app/impl/history_window/usage_history_data.h"
#include "app/impl/sampling/meter_services.h"
#include "app/impl/sampling/sources/powershell/powershell_counter_source.h"
#include "app/impl/sampling/sources/system/system_counter_source.h"

#include <QCoreApplication>

namespace pellora::history {
namespace {

void say(const std::string& line)
{
    // The line goes in as an argument, not as the format, so a percent sign in a path or an error
    // text prints as it is.
    qCWarning(lcHistory, "%s", line.c_str());
}

// Today's traffic as the database holds it; nothing where it cannot be read.
UsageTotals storedToday(const HistoryModule& module, const QString& path, const LocalCalendar& calendar,
                        std::int64_t utcNow)
{
    const std::unique_ptr<UsageReader> reader = module.reader(ReaderUse::recent);
    if (reader->open(path) != UsageReader::Opening::opened)
        return {};
    try {
        // Every stored interface is asked for, so the figure does not depend on which ones the
        // source counts now.
        std::vector<std::int64_t> ids;
        for (const StoredInterface& interface : reader->interfaces())
            ids.push_back(interface.id);
        const QDate today = calendar.dateOf(utcNow);
        return readUsageSummary(*reader, ids, calendar, utcNow, {today, 0, 0}).between(today, today);
    } catch (const UsageReadError&) {
        return {};
    }
}

} // namespace

RecordingPlaces RecordingPlaces::standard()
{
    RecordingPlaces places;
    places.database = standardUsageDatabasePath();
    places.utcNow = MeterServices::systemUtcNow;
    return places;
}

// The parameter is empty once source_ has taken it, so both casts look at source_, which is
// declared, and so initialised, before them. A source of neither kind leaves system_ null and is
// recorded as one total named "channel".
UsageRecording::UsageRecording(std::shared_ptr<CounterSource> source,
                               std::shared_ptr<const MonotonicClock> clock, RecordingPlaces places)
    : source_(std::move(source)), system_(std::dynamic_pointer_cast<SystemCounterSource>(source_)),
      totalName_(std::dynamic_pointer_cast<PowerShellCounterSource>(source_) ? "powershell" : "channel"),
      clock_(std::move(clock)), places_(std::move(places))
{
    // Signals end the program through the event loop too, so this is every way out but a crash.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &UsageRecording::flush);
}

UsageRecording::~UsageRecording() = default;

std::int64_t UsageRecording::utcNow() const
{
    return places_.utcNow();
}

void UsageRecording::setKept(bool keep)
{
    if (keep == kept())
        return;
    if (!keep) {
        // stop writes through the store, so it comes before either object is let go.
        recording_->stop(utcNow());
        recording_.reset();
        store_.reset();
        cycle_.reset();
        return;
    }
    std::string why;
    const HistoryModule* module = places_.history(why);
    if (!module) {
        say("usage history cannot be kept: " + why);
        // recording_ is still empty here, so kept() stays false and a later setKept(true) asks for
        // the module again.
        return;
    }
    store_ = module->store(places_.database, say);
    const LocalCalendar calendar(places_.zone);
    // The callback has its own copies of the path and the calendar but only a pointer to the
    // module, which must therefore outlive the recording.
    recording_ = std::make_unique<MeterRecording>(
        *store_, readBootId(places_.bootId), say, SysfsInterfaces(places_.sysfs), calendar,
        [module, path = places_.database, calendar](std::int64_t now) {
            return storedToday(*module, path, calendar, now);
        });
    // Set up once and left on when the history is turned off: flush does nothing without a
    // recording. A failed attempt is repeated the next time keeping starts.
    if (!watchingSleep_)
        watchingSleep_ = watchPrepareForSleep(*this);
}

bool UsageRecording::forget()
{
    // Noted first, because the reset below makes kept() false.
    const bool wasKept = kept();
    recording_.reset();
    store_.reset();
    const std::optional<std::string> failure = removeUsageDatabase(places_.database);
    if (failure)
        say("usage history: " + *failure);
    // With recording_ empty, setKept gets past its early return and builds everything again, even
    // where the removal failed.
    if (wasKept)
        setKept(true);
    return !failure;
}

void UsageRecording::afterRead(const CounterSample& sample)
{
    if (!recording_)
        return;
    if (!system_) {
        if (recording_->recordTotal(totalName_, static_cast<std::uint64_t>(sample.received),
                                    static_cast<std::uint64_t>(sample.sent), utcNow(), clock_->nowUs()))
            afterWrite();
        return;
    }
    // Clearing keeps the vector's capacity, so its storage is not allocated again at each read.
    counted_.clear();
    const std::span<const InterfaceReading> readings = system_->interfaceReadings();
    for (std::size_t i = 0; i < readings.size(); ++i) {
        if (system_->counted(i))
            counted_.push_back({readings[i].name, readings[i].index, readings[i].received, readings[i].sent});
    }
    if (recording_->record(counted_, utcNow(), clock_->nowUs()))
        afterWrite();
}

void UsageRecording::watchLimit(LimitWatch watch)
{
    limit_ = std::move(watch);
}

std::optional<CycleUsage> UsageRecording::cycle() const
{
    return recording_ ? cycle_ : std::nullopt;
}

void UsageRecording::afterWrite()
{
    const BillingSettings billing = limit_.billing ? limit_.billing() : BillingSettings{};
    if (!billing.limitBytes) {
        cycle_.reset();
        return;
    }
    const std::int64_t now = utcNow();
    UsageHistoryData data(places_.database, places_.zone, billing.billingDay.day(), places_.history);
    // Neither a failed open nor a failed read touches cycle_, which stays as an earlier write left
    // it.
    if (data.open() != UsageHistoryData::Opening::opened)
        return;
    UsageHistoryData::CycleUsage read;
    try {
        read = data.currentCycle(now, {});
    } catch (const UsageReadError& error) {
        say(std::string("usage history: cannot read this cycle's usage back: ") + error.what());
        return;
    }
    const BillingCycle current{read.first, read.last};
    cycle_ = cycleUsage(read.totals, billing, utcRangeOf(current, LocalCalendar(places_.zone)), now);
    const AlertRecord fired = limit_.alerted ? limit_.alerted() : AlertRecord{};
    const AlertDecision decision = decideAlerts(current.first, *cycle_, fired);
    if (limit_.notify) {
        for (const UsageAlert alert : decision.send)
            limit_.notify(alertNotification(alert, *cycle_, current));
    }
    // Stored only when it changed, and after the notifications went out.
    if (decision.record != fired && limit_.keepAlerted)
        limit_.keepAlerted(decision.record);
}

void UsageRecording::flush()
{
    if (recording_)
        recording_->flush(utcNow());
}

void UsageRecording::prepareForSleep(bool start)
{
    if (start)
        flush();
}

std::optional<UsageTotals> UsageRecording::today() const
{
    return recording_ ? std::optional(recording_->today(utcNow())) : std::nullopt;
}

} // namespace pellora::history
