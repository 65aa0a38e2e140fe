#pragma once

#include "app/core/history/alert_notification.h"
#include "app/core/history/history_module.h"
#include "app/core/history/local_calendar.h"
#include "app/core/history/meter_recording.h"
#include "app/core/monotonic_clock.h"
#include "app/impl/history/standard_history_module.h"

#include <QObject>
#include <QString>
#include <QTimeZone>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellora {
class CounterSource;
class SystemCounterSource;
struct CounterSample;
} // namespace pellora

namespace pellora::history {

// Where the recording reads and writes, what with, and its clocks: the real ones by default.
struct RecordingPlaces
{
    QString database;
    HistoryModuleSource history = standardHistoryModule();
    QString sysfs = QStringLiteral("/sys/class/net");
    QString bootId = QStringLiteral("/proc/sys/kernel/random/boot_id");
    QTimeZone zone = QTimeZone::systemTimeZone();
    std::function<std::int64_t()> utcNow;

    static RecordingPlaces standard();
};

// What the recording does about the data limit after each write: the billing settings now, the
// record of the cycle's alerts and where to keep it, and where to send a notification.
struct LimitWatch
{
    std::function<BillingSettings()> billing;
    std::function<AlertRecord()> alerted;
    std::function<void(const AlertRecord&)> keepAlerted;
    std::function<void(const NotificationText&)> notify;
};

// The usage history as the running meter keeps it, while it is kept: after each read of the
// source the meter counts, its interfaces (or, for a source of one total, the total) go to a
// MeterRecording, which writes once a minute at a read. It writes too at quit (the application's
// aboutToQuit, which signals reach through the event loop) and before the system suspends (logind's
// PrepareForSleep). While the history is not kept nothing is opened or loaded: no database, no
// SQLite, no bus. Where the history module cannot be loaded, keeping it says so in one line and
// records nothing.
class UsageRecording final : public QObject
{
    Q_OBJECT

public:
    UsageRecording(std::shared_ptr<CounterSource> source, std::shared_ptr<const MonotonicClock> clock,
                   RecordingPlaces places = RecordingPlaces::standard());
    ~UsageRecording() override;

    // Starting loads the history module, opens the database and begins with the next read; stopping writes
    // what is held and closes it, keeping what was recorded.
    void setKept(bool keep);
    bool kept() const { return static_cast<bool>(recording_); }

    // Deletes the stored history, dropping what is held unwritten; while it is kept, recording goes
    // on at once in a new database. False, once it has said why, when the database stays.
    bool forget();
    const RecordingPlaces& places() const { return places_; }

    // After each successful read of the source, with the sample it gave.
    void afterRead(const CounterSample& sample);
    // Writes what is held, if the history is kept.
    void flush();

    // Today's traffic while the history is kept.
    std::optional<UsageTotals> today() const;

    // From now on, after each write while a limit is set, the current cycle's standing is read back
    // from the database and the alerts it calls for are sent, each once a cycle.
    void watchLimit(LimitWatch watch);
    // The current cycle's standing as of the last write, while the history is kept and a limit set.
    std::optional<CycleUsage> cycle() const;

public Q_SLOTS:
    // logind's PrepareForSleep: about to suspend (start) or just resumed.
    void prepareForSleep(bool start);

private:
    std::int64_t utcNow() const;
    void afterWrite();

    std::shared_ptr<CounterSource> source_;
    std::shared_ptr<SystemCounterSource> system_; // the same source where it lists interfaces
    std::string totalName_;                       // else the name of its one total
    std::shared_ptr<const MonotonicClock> clock_;
    RecordingPlaces places_;
    std::unique_ptr<UsageStore> store_;
    std::unique_ptr<MeterRecording> recording_;
    std::vector<CountedInterface> counted_; // reused by every read
    bool watchingSleep_ = false;
    LimitWatch limit_;
    std::optional<CycleUsage> cycle_;
};

} // namespace pellora::history
