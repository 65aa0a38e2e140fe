#pragma once

#include "app/impl/history/usage_recording.h"
#include "app/impl/sampling/sources/system/system_counter_source.h"

#include "tests/app/history/history_fixture.h"
#include "tests/support/fake_clock.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <memory>
#include <vector>

namespace pellora::history::testing {

using pellora::testing::FakeClock;

// Lists eth0, whose counters the test moves, and docker0, which the automatic rule leaves out.
class ScriptedReader final : public SystemCounterReader
{
public:
    std::uint64_t received = 1'000'000;
    std::uint64_t sent = 100'000;

    std::optional<std::span<const InterfaceReading>> read() override
    {
        readings_ = {{"eth0", received, sent, true, 2}, {"docker0", received, sent, false, 3}};
        return readings_;
    }

private:
    std::vector<InterfaceReading> readings_;
};

// A meter's source and the recording of it, with clocks the test moves, a /sys where eth0 has a
// permanent address, and the database in a folder of the test's own.
class RecordingFixture : public HistoryFolder
{
protected:
    RecordingFixture()
    {
        const QString sysfs = home_.filePath(QStringLiteral("sys"));
        QDir().mkpath(sysfs + QStringLiteral("/eth0"));
        writeFile(sysfs + QStringLiteral("/eth0/addr_assign_type"), "0\n");
        writeFile(sysfs + QStringLiteral("/eth0/address"), "52:54:00:12:34:56\n");
        writeFile(home_.filePath(QStringLiteral("boot_id")), "3f1c0e4e-1111-2222-3333-444455556666\n");
        recording_ = std::make_shared<UsageRecording>(source_, clock_, places());
    }

    RecordingPlaces places()
    {
        RecordingPlaces places;
        places.database = path();
        places.history = history::testing::linkedHistory();
        places.sysfs = home_.filePath(QStringLiteral("sys"));
        places.bootId = home_.filePath(QStringLiteral("boot_id"));
        places.zone = QTimeZone("UTC");
        places.utcNow = [this] { return utc_; };
        return places;
    }

    static void writeFile(const QString& path, const QByteArray& text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // One tick: a second later, eth0 has moved these bytes; the read goes to the recording.
    void tick(std::uint64_t received = 0, std::uint64_t sent = 0)
    {
        utc_ += 1;
        clock_->advance(1000);
        reader_->received += received;
        reader_->sent += sent;
        const std::optional<CounterSample> sample = QCoro::waitFor(source_->read());
        ASSERT_TRUE(sample);
        recording_->afterRead(*sample);
    }

    static void quit() { QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit"); }

    std::int64_t utc_ =
        QDateTime::fromString(QStringLiteral("2026-03-14T10:00:00Z"), Qt::ISODate).toSecsSinceEpoch();
    std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>();
    ScriptedReader* reader_ = new ScriptedReader;
    std::shared_ptr<SystemCounterSource> source_ =
        std::make_shared<SystemCounterSource>(std::unique_ptr<SystemCounterReader>(reader_), clock_);
    std::shared_ptr<UsageRecording> recording_;
};

} // namespace pellora::history::testing
