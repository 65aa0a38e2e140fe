/*
 * Drives a recording of network usage with ticks of a scripted counter source and checks what
 * reaches the database, and when. Each tick adds a second and some bytes, reads the source and
 * hands the sample to the recording. In a new database the first read kept is only a baseline, so
 * totals run from the second one on. Traffic is held in memory and written at the first read of a
 * new minute, on quit, before a suspend and when keeping stops. The clock starts at 10:00:00 UTC,
 * so the minute turns at the sixtieth tick. Totals are bytes received, bytes sent and milliseconds
 * measured.
 */
#include "app/impl/history/usage_recording.h"

#include "app/impl/meter/meter_view.h"
#include "app/impl/pellora_widget.h"
#include "app/impl/settings/settings_store.h"
#include "app/impl/window/panel_interaction.h"
#include "app/impl/window/panel_menu.h"

#include "tests/app/impl/history/recording_fixture.h"
#include "tests/support/fake_sample_timer.h"
#include "tests/support/logged_messages.h"
#include "tests/support/private_config.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QWidget>

#include <gtest/gtest.h>

namespace pellora::history {
namespace {

using pellora::testing::FakeTimers;
using pellora::testing::PrivateConfig;

class UsageRecordingTest : public testing::RecordingFixture
{
};

TEST_F(UsageRecordingTest, WithTheDefaultSettingsNothingIsOpenedOrWritten)
{
    const PrivateConfig config;
    // No settings file is written here, so keepHistory has its default; the folder check below
    // fails if that default ever turns to true.
    recording_->setKept(SettingsStore(config.settingsPath()).values().keepHistory);
    // Seventy ticks cross the turn of the minute, where a kept history would write.
    for (int i = 0; i < 70; ++i)
        tick(1000, 100);
    recording_->prepareForSleep(true);
    quit();
    EXPECT_FALSE(recording_->kept());
    EXPECT_FALSE(QFileInfo::exists(folder()));
    EXPECT_EQ(recording_->today(), std::nullopt);
}

TEST_F(UsageRecordingTest, WithoutTheHistoryModuleKeepingItSaysSoInOneLineAndRecordsNothing)
{
    const QTemporaryDir empty;
    RecordingPlaces without = places();
    without.history = historyModuleIn({empty.path()});
    // A second recording on the same source and clock. The fixture's own is not turned on, so the
    // folder stays absent only if neither of them writes.
    const auto recording = std::make_shared<UsageRecording>(source_, clock_, without);
    pellora::testing::LoggedMessages logged;
    recording->setKept(true);
    const QStringList said = logged.take();
    ASSERT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
    EXPECT_TRUE(
        said[0].startsWith(QStringLiteral("pellora.history: usage history cannot be kept: cannot find")))
        << said[0].toStdString();
    EXPECT_TRUE(said[0].contains(empty.path())) << said[0].toStdString();
    EXPECT_FALSE(recording->kept());
    for (int i = 0; i < 70; ++i) {
        tick(1000, 100);
        // tick() feeds the fixture's recording alone, so the source is read once more for this
        // one.
        recording->afterRead(*QCoro::waitFor(source_->read()));
    }
    recording->flush();
    recording->setKept(false);
    EXPECT_EQ(recording->today(), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(folder()));
    // The first take() emptied the log, so this shows that the reads, the flush and turning it off
    // add no second line.
    EXPECT_TRUE(logged.take().isEmpty());
}

TEST_F(UsageRecordingTest, TickingTheMenuItemKeepsTheHistoryAndUntickingStopsIt)
{
    const PrivateConfig config;
    const auto settings = std::make_shared<SettingsStore>(config.settingsPath());
    QWidget panel;
    PanelMenu menu(
        panel, nullptr, settings, nullptr, [] {}, recording_);
    emit menu.menu().aboutToShow();
    QAction& item = menu.keepHistoryAction();
    ASSERT_TRUE(item.isEnabled());
    EXPECT_FALSE(item.isChecked());

    tick(5000, 500); // not kept: counts nothing
    item.trigger();
    EXPECT_TRUE(config.read(QStringLiteral("pellora/pellora.conf")).contains("[history]\nkeep=true\n"));
    EXPECT_TRUE(recording_->kept());
    tick(7000, 700); // the first read kept: the history begins
    // The baseline was read at 10:00:02, so the 58th of these ticks falls on 10:01:00 and writes
    // 58 seconds. The last two stay in memory until the item is unticked.
    for (int i = 0; i < 60; ++i)
        tick(1000, 100);
    // Written at the first read of the next minute.
    EXPECT_EQ(everything(), (UsageTotals{58'000, 5800, 58'000}));

    // Unticking writes what it held.
    item.trigger();
    EXPECT_TRUE(config.read(QStringLiteral("pellora/pellora.conf")).contains("[history]\nkeep=false\n"));
    EXPECT_FALSE(recording_->kept());
    EXPECT_EQ(everything(), (UsageTotals{60'000, 6000, 60'000}));
    for (int i = 0; i < 70; ++i)
        tick(1000, 100);
    quit();
    EXPECT_EQ(everything(), (UsageTotals{60'000, 6000, 60'000}));

    // Kept again: the traffic while it was not is not caught up.
    item.trigger();
    // This read is the new baseline and its own 1000 bytes are not counted. The next one adds 3000
    // bytes and one second: 60'000 becomes 63'000 bytes, and 61'000 ms.
    tick(1000, 100);
    tick(3000, 300);
    quit();
    EXPECT_EQ(everything(), (UsageTotals{63'000, 6300, 61'000}));
}

TEST_F(UsageRecordingTest, ForgettingDeletesTheDatabaseAndRecordingGoesOnInANewOne)
{
    recording_->setKept(true);
    tick();
    for (int i = 0; i < 61; ++i)
        tick(1000, 100);
    ASSERT_TRUE(everything().holdsData());
    tick(5000, 500); // held, not yet written: forgotten with the rest

    EXPECT_TRUE(recording_->forget());
    EXPECT_TRUE(recording_->kept());
    for (const char* suffix : {"", "-wal", "-shm"})
        EXPECT_FALSE(QFileInfo::exists(path() + QLatin1String(suffix))) << suffix;
    // The counters read before are no baseline of the new history: it begins at the next read.
    tick(2000, 200);
    // The one tick that counts: 3000 bytes over one second, without the 5000 held before
    // forgetting or the 2000 that came with the baseline.
    tick(3000, 300);
    quit();
    EXPECT_EQ(everything(), (UsageTotals{3000, 300, 1000}));
}

TEST_F(UsageRecordingTest, ForgettingWhileNotKeptDeletesTheDatabaseAndOpensNothing)
{
    recording_->setKept(true);
    tick();
    tick(1000, 100);
    // Turning it off leaves the database on disk, so forget() has a file to delete although
    // nothing is being recorded.
    recording_->setKept(false);
    ASSERT_TRUE(QFileInfo::exists(path()));
    EXPECT_TRUE(recording_->forget());
    EXPECT_FALSE(recording_->kept());
    EXPECT_FALSE(QFileInfo::exists(path()));
    tick(1000, 100);
    quit();
    EXPECT_FALSE(QFileInfo::exists(path()));
}

TEST_F(UsageRecordingTest, TheMeterHandsEachReadToTheHistory)
{
    recording_->setKept(true);
    const auto timers = std::make_shared<FakeTimers>(clock_);
    const auto state = std::make_shared<PelloraWidgetState>(
        MeterServices{clock_, source_, source_, timers->factory(), recording_});
    state->initState([] {});
    // The two advances bring two reads a second apart: the first is the baseline and the second
    // carries the 4000 bytes, hence 1000 ms.
    timers->advance(1000);
    reader_->received += 4000;
    reader_->sent += 400;
    timers->advance(1000);
    state->dispose();
    quit();
    EXPECT_EQ(everything(), (UsageTotals{4000, 400, 1000}));
}

TEST_F(UsageRecordingTest, TheCountedInterfacesAreKnownByTheirPermanentAddress)
{
    recording_->setKept(true);
    tick();
    tick(2000, 200);
    quit();
    UsageHistoryReader reader;
    ASSERT_EQ(reader.open(path()), UsageHistoryReader::Opening::opened);
    const std::vector<StoredInterface> stored = reader.interfaces();
    ASSERT_EQ(stored.size(), 1u); // docker0 is not counted
    EXPECT_EQ(stored[0].identity, (InterfaceIdentity{"eth0", "52:54:00:12:34:56"}));
    // docker0 reports the same counters as eth0, so counting both would give 4000 here.
    EXPECT_EQ(everything(), (UsageTotals{2000, 200, 1000}));
}

TEST_F(UsageRecordingTest, QuitWritesWhatTheMinuteHeld)
{
    recording_->setKept(true);
    tick();
    tick(2000, 200);
    tick(3000, 300);
    EXPECT_EQ(everything(), UsageTotals{});
    quit();
    EXPECT_EQ(everything(), (UsageTotals{5000, 500, 2000}));
}

TEST_F(UsageRecordingTest, ACrashLosesAtMostTheLastMinuteAndTheNextStartFindsIt)
{
    recording_->setKept(true);
    for (int i = 0; i < 130; ++i)
        tick(1000, 100);
    // Ended as by kill -9: nothing more is written.
    recording_.reset();
    // The 60th and 120th ticks wrote, so 119'000 of the 129'000 bytes should be there. The bounds
    // are looser: they allow a loss of up to 60 seconds, but not of nothing.
    const UsageTotals written = everything();
    EXPECT_GE(written.received, 129'000u - 60'000u);
    EXPECT_LT(written.received, 129'000u);

    // The next start, on the same boot, finds the rest in the counters' growth.
    recording_ = std::make_shared<UsageRecording>(source_, clock_, places());
    recording_->setKept(true);
    // No bytes move in this tick. The missing 10'000 come from comparing the counters with the
    // stored ones, and they are written at once, not at the next minute.
    tick();
    EXPECT_EQ(everything().received, 129'000u);
}

TEST_F(UsageRecordingTest, PrepareForSleepWritesBeforeTheSuspendOnly)
{
    recording_->setKept(true);
    tick();
    tick(2000, 200);
    // false is the announcement made after a resume; there is nothing to save in a hurry, so the
    // minute stays in memory.
    recording_->prepareForSleep(false);
    EXPECT_EQ(everything(), UsageTotals{});
    recording_->prepareForSleep(true);
    EXPECT_EQ(everything(), (UsageTotals{2000, 200, 1000}));
}

TEST_F(UsageRecordingTest, TodayIsWhatTheDayHoldsWhileKept)
{
    recording_->setKept(true);
    tick();
    tick(2000, 200);
    quit();
    recording_->setKept(false);
    EXPECT_EQ(recording_->today(), std::nullopt);
    // Started again, today begins with what the database holds of it.
    recording_->setKept(true);
    tick();
    tick(1000, 100);
    // The stored 2000 bytes and one second, plus 1000 bytes and one second since. The second that
    // passed across the restart is not measured, or this would be 3000 ms.
    EXPECT_EQ(recording_->today(), (UsageTotals{3000, 300, 2000}));
}

TEST_F(UsageRecordingTest, ThePanelsDetailsAddTodayWhileTheHistoryIsKept)
{
    QWidget window;
    auto* view = new MeterView(*clock_, &window);
    const auto* interaction = new PanelInteraction(
        *view, nullptr, nullptr, nullptr, [] {}, [] { return CounterSample{}; }, recording_);
    EXPECT_FALSE(interaction->details().contains(QStringLiteral("today")));
    recording_->setKept(true);
    tick();
    tick(2048, 1024);
    EXPECT_TRUE(interaction->details().endsWith(QStringLiteral(" \u2014 today \u2193 2.0 KB \u2191 1.0 KB")))
        << interaction->details().toStdString();
}

} // namespace
} // namespace pellora::history
