/*
 * Drives the usage history window as a user would, and checks what it shows, what it saves and
 * when it repaints. The fixture wires a window to a live history, a settings store and a
 * recording, which share one clock, now_, and to a real database written before the window exists.
 * Tests then move the clock with tick(), work the window's own widgets, and look at its series,
 * its labels, the configuration file or the database file. Widgets are found by type, text or
 * accessible name, so renaming one in the window breaks the tests that look for it.
 */
#include "app/impl/history_window/usage_graph.h"
#include "app/impl/history_window/usage_history_window.h"

#include "app/core/history/amount_text.h"
#include "app/impl/history/usage_recording.h"
#include "app/impl/history_window/live_history.h"
#include "app/impl/history_window/usage_history_opener.h"
#include "app/impl/settings/settings_store.h"

#include "tests/app/history/history_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_counter_source.h"
#include "tests/support/paint_counter.h"
#include "tests/support/private_config.h"

#include <QAccessible>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace pellora {
namespace {

using pellora::testing::PaintCounter;

using history::testing::utc;

const history::InterfaceIdentity kEthernet{"eth0", "00:11:22:33:44:55"};

// Delivers everything posted so far, repaints included: whatever was asked for has then happened.
void settle()
{
    // Handling one event can queue another, as an update leads to a paint, so a single pass might
    // stop short.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// A private configuration, a database in a folder of the test's own with an hour of eth0 this
// morning, the recording that keeps it (not kept), and the time, which the test moves.
class UsageHistoryWindowTest : public history::testing::HistoryFolder
{
protected:
    UsageHistoryWindowTest()
    {
        // Gone at the end of the constructor, before a test opens a window on the same file. The
        // hour holds 60 * 6000 = 360,000 bytes received and 36,000 sent, the amounts the tests
        // below expect.
        history::SqliteUsageStore store(path(), say());
        EXPECT_EQ(store.write(minutes(kEthernet, now_ - 3 * 3600, now_ - 2 * 3600, 6000, 600)),
                  history::UsageStore::WriteResult::written);
    }

    // Runs while recording_ is being initialised, so it may use only the base class and the
    // members declared before recording_.
    history::RecordingPlaces places()
    {
        history::RecordingPlaces places;
        places.database = path();
        places.history = history::testing::linkedHistory();
        places.sysfs = home_.filePath(QStringLiteral("sys"));
        places.bootId = home_.filePath(QStringLiteral("boot_id"));
        places.zone = QTimeZone::utc();
        // Reads now_ at each call, so the recording follows the clock as a test moves it. It holds
        // this, so it must not be called once the fixture is gone.
        places.utcNow = [this] { return now_; };
        return places;
    }

    // Hands out the fixture's own objects, so a point added to live_ or a change to recording_
    // reaches a window that is already open.
    UsageHistorySources sources()
    {
        return {live_, settings_, recording_, [this] { return now_; }};
    }

    // A live point a second later.
    void tick(double received)
    {
        // The clock moves first, so that the point covers the second just ended, from now_ - 1 to
        // now_. Sent is a quarter of received: 1000 gives 250.
        ++now_;
        live_->add({received, received / 4});
    }

    // The caller owns the window, which deletes itself when closed. Tests that use this must
    // therefore hide it and never close it, or it would be deleted twice.
    std::unique_ptr<UsageHistoryWindow> shown()
    {
        auto window = std::make_unique<UsageHistoryWindow>(sources(), Brightness::Light);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    // Reads the file again at each call, so a test sees what has really been written and not what
    // the store holds in memory.
    QString conf() const { return QString::fromUtf8(config_.read(QStringLiteral("pellora/pellora.conf"))); }

    // The order of these members matters: settings_ needs the path from config_, and the clocks
    // given to live_ and recording_ read now_, so both come first and are destroyed last.
    testing::PrivateConfig config_;
    std::int64_t now_ = utc("2026-06-15T12:00:30Z");
    std::shared_ptr<LiveHistory> live_ = std::make_shared<LiveHistory>([this] { return now_; });
    std::shared_ptr<SettingsStore> settings_ = std::make_shared<SettingsStore>(config_.settingsPath());
    std::shared_ptr<history::UsageRecording> recording_ = std::make_shared<history::UsageRecording>(
        std::make_shared<testing::FakeCounterSource>(), std::make_shared<testing::FakeClock>(), places());
};

TEST_F(UsageHistoryWindowTest, IsANamedResizableWindowThatRemembersItsSize)
{
    // A bare new with a QPointer, not shown(): this test closes the window, which then deletes
    // itself and leaves the pointer null.
    QPointer<UsageHistoryWindow> window = new UsageHistoryWindow(sources(), Brightness::Light);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Usage history — pellora"));
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->windowType(), Qt::Window);
    EXPECT_FALSE(window->windowFlags() & (Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint));
    // A screen reader announces it as a window, by its title.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(window.data());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Window);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Usage history — pellora"));
    EXPECT_EQ(window->size(), UsageHistoryWindow::kDefaultSize);
    // Equal minimum and maximum sizes would fix the window's size.
    EXPECT_NE(window->minimumSize(), window->maximumSize());
    window->resize(700, 480);
    // The window system may apply a new size later, so wait for it before closing; the size on
    // closing is the one to be saved.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == QSize(700, 480); }));
    window->close();
    // Deleted once closed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }));
    // One string for both keys, so they must be next to each other and in this order.
    EXPECT_TRUE(conf().contains(QStringLiteral("windowWidth=700\nwindowHeight=480\n")))
        << conf().toStdString();

    // A second window on the same settings starts at the saved size instead of kDefaultSize.
    const auto again = shown();
    EXPECT_EQ(again->size(), QSize(700, 480));
}

TEST_F(UsageHistoryWindowTest, TheOpenerKeepsOneWindowAndClosingDeletesIt)
{
    UsageHistoryOpener opener;
    // Asked before it can open: it opens once it can.
    opener.open();
    EXPECT_EQ(opener.window(), nullptr);
    // The earlier request is carried out here: the first round finds a window without calling
    // open() again.
    opener.setSources(sources(), Brightness::Light);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QPointer<UsageHistoryWindow> window = opener.window();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->showMinimized();
        // With a window already there, open() restores that same one from the taskbar instead of
        // making another.
        opener.open();
        EXPECT_EQ(opener.window(), window);
        EXPECT_FALSE(window->isMinimized());
        EXPECT_EQ(QApplication::topLevelWidgets().count(window), 1);
        window->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }));
        EXPECT_EQ(opener.window(), nullptr);
        // Gives the second round a fresh window, which shows that the opener still works after its
        // window has been deleted.
        opener.open();
    }
}

TEST_F(UsageHistoryWindowTest, TheLiveGraphRepaintsOnceANewPointAndNeverWhileHiddenOrMinimised)
{
    const auto window = shown();
    ASSERT_EQ(window->view(), graph::UsageView::live);
    PaintCounter counter(window->graph());
    // Showing the window paints the graph too. Let those paints finish before the count is set to
    // zero, or they would be counted as the new point's.
    settle();
    counter.paints = 0;

    tick(1000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }));
    // The wait above ends at the first paint; settling gives a needless second one the chance to
    // show up in the count.
    settle();
    EXPECT_EQ(counter.paints, 1);
    EXPECT_EQ(window->series().samples.back(), (graph::GraphSample{now_ - 1, now_, 1000, 250, false}));

    window->hide();
    settle();
    counter.paints = 0;
    for (int i = 0; i < 5; ++i)
        tick(2000);
    settle();
    EXPECT_EQ(counter.paints, 0);
    // Not only the painting stops: the series itself stays at the last point from before the
    // window was hidden.
    EXPECT_EQ(window->series().samples.back().received, 1000);

    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Showing the window brings the series up to date without another tick.
    EXPECT_EQ(window->series().samples.back().received, 2000);
    window->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isMinimized(); }));
    // Paints caused by minimising must be over before the count starts again.
    settle();
    counter.paints = 0;
    for (int i = 0; i < 5; ++i)
        tick(3000);
    settle();
    EXPECT_EQ(counter.paints, 0);
    EXPECT_EQ(window->series().samples.back().received, 2000);

    // Back from the taskbar it catches up at once.
    window->showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isMinimized(); }));
    EXPECT_EQ(window->series().samples.back().received, 3000);
}

TEST_F(UsageHistoryWindowTest, StoredViewsReadTheDatabaseForTheChosenInterfaces)
{
    const auto window = shown();
    // Today's totals are there whatever the view.
    const QString today = QString::fromStdString(history::amountText(60 * 6000));
    const QList<QLabel*> labels = window->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                            [&](const QLabel* label) { return label->text() == today; }));

    window->showView(graph::UsageView::day);
    EXPECT_EQ(window->series().untilUtc - window->series().fromUtc, 24 * 3600);
    EXPECT_FALSE(window->series().samples.empty());

    const QList<QComboBox*> combos = window->findChildren<QComboBox*>();
    // The window has more than one combo box, so the accessible name tells them apart.
    const auto chooser = std::find_if(combos.begin(), combos.end(), [](const QComboBox* combo) {
        return combo->accessibleName() == QStringLiteral("Interfaces");
    });
    ASSERT_NE(chooser, combos.end());
    QComboBox* interfaces = *chooser;
    // One entry for the counted interfaces together and one for eth0, the only interface in the
    // database.
    ASSERT_EQ(interfaces->count(), 2);
    EXPECT_EQ(interfaces->itemText(0), QStringLiteral("Counted interfaces"));
    EXPECT_EQ(interfaces->itemText(1), QStringLiteral("eth0"));
    interfaces->setCurrentIndex(1);
    // Qt sends activated only when a user picks an entry, not for setCurrentIndex, so the test
    // sends it itself.
    emit interfaces->activated(1);
    EXPECT_EQ(window->filter().keys, std::vector<std::string>{kEthernet.key()});

    window->showView(graph::UsageView::month);
    const std::int64_t current = window->series().fromUtc;
    // A positive step goes back in time, a negative one forward.
    window->stepCycle(1);
    EXPECT_EQ(window->cyclesBack(), 1);
    EXPECT_LT(window->series().fromUtc, current);
    window->stepCycle(-1);
    // One step more than was taken back: the window stays at the current cycle, as there is none
    // to show after it.
    window->stepCycle(-1);
    EXPECT_EQ(window->cyclesBack(), 0);
    EXPECT_EQ(window->series().fromUtc, current);

    window->showView(graph::UsageView::year);
    // Twelve months are 365 days, or 366 with a 29 February among them.
    EXPECT_GE(window->series().untilUtc - window->series().fromUtc, 365 * 86400);
}

TEST_F(UsageHistoryWindowTest, EachTotalIsNamedForScreenReadersByItsRowAndColumn)
{
    const auto window = shown();
    const QList<QLabel*> labels = window->findChildren<QLabel*>();
    // Compares the whole accessible name, row, column and amount, so a label that names only its
    // amount does not pass.
    const auto named = [&](const QString& name) {
        return std::any_of(labels.begin(), labels.end(),
                           [&](const QLabel* label) { return label->accessibleName() == name; });
    };
    const auto text = [](std::uint64_t bytes) { return QString::fromStdString(history::amountText(bytes)); };
    // This morning's hour is the cycle's whole traffic too.
    for (const QString row : {QStringLiteral("Today"), QStringLiteral("This billing cycle")}) {
        EXPECT_TRUE(named(row + QStringLiteral(" received ") + text(360'000))) << row.toStdString();
        EXPECT_TRUE(named(row + QStringLiteral(" sent ") + text(36'000))) << row.toStdString();
        EXPECT_TRUE(named(row + QStringLiteral(" total ") + text(396'000))) << row.toStdString();
    }
}

TEST_F(UsageHistoryWindowTest, TheBillingDayAndLimitAreKeptInTheSettingsAndTheLimitShowsItsStanding)
{
    const auto window = shown();
    auto* used = window->findChild<QProgressBar*>();
    ASSERT_NE(used, nullptr);
    // Without a limit there is nothing to measure against, so the bar stays hidden until one is
    // entered.
    EXPECT_FALSE(used->isVisible());

    // setValue sends valueChanged by itself, so unlike the line edit and the combo box it needs no
    // signal from the test.
    window->findChild<QSpinBox*>()->setValue(15);
    EXPECT_TRUE(conf().contains(QStringLiteral("billing_day=15"))) << conf().toStdString();

    auto* limit = window->findChild<QLineEdit*>();
    limit->setText(QStringLiteral("lots"));
    // setText does not send editingFinished, which normally comes with Return or the loss of
    // focus. Text that is not an amount must not reach the settings.
    emit limit->editingFinished();
    EXPECT_FALSE(conf().contains(QStringLiteral("lots"))) << conf().toStdString();
    limit->setText(QStringLiteral("1mb"));
    emit limit->editingFinished();
    EXPECT_TRUE(conf().contains(QStringLiteral("limit=1 MB"))) << conf().toStdString();
    // The field is rewritten in the same form as the settings keep: 1mb becomes 1 MB.
    EXPECT_EQ(limit->text(), QStringLiteral("1 MB"));
    EXPECT_TRUE(used->isVisible());
    // The cycle began on the 15th: 360,000 bytes received and 36,000 sent of 1 MB, 1000 steps the
    // whole; 30 days are left of the cycle, to 14 July.
    EXPECT_EQ(used->value(), (360'000 + 36'000) * 1000 / (1 << 20));
    const QList<QLabel*> labels = window->findChildren<QLabel*>();
    // Today counts as one of the days: 16 from 15 to 30 June and 14 in July. Only the start of the
    // text is checked.
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const QLabel* label) {
        return label->text().startsWith(QStringLiteral("30 days left"));
    }));

    const QList<QComboBox*> combos = window->findChildren<QComboBox*>();
    const auto counting = std::find_if(combos.begin(), combos.end(), [](const QComboBox* combo) {
        return combo->accessibleName() == QStringLiteral("The limit counts");
    });
    ASSERT_NE(counting, combos.end());
    (*counting)->setCurrentIndex(1);
    emit(*counting)->activated(1);
    EXPECT_TRUE(conf().contains(QStringLiteral("limit_counts=received"))) << conf().toStdString();
    // The sent bytes no longer count, so the bar falls from 377 to 343 steps; both are rounded
    // down by the integer division.
    EXPECT_EQ(used->value(), 360'000 * 1000 / (1 << 20));
}

TEST_F(UsageHistoryWindowTest, ForgettingAsksFirstThenDeletesTheDatabaseAndRecordingGoesOn)
{
    // Switched on first, so that the end of the test can tell whether forgetting leaves it on.
    recording_->setKept(true);
    const auto window = shown();
    window->showView(graph::UsageView::day);
    ASSERT_FALSE(window->series().samples.empty());
    const QList<QPushButton*> buttons = window->findChildren<QPushButton*>();
    const auto forget = std::find_if(buttons.begin(), buttons.end(), [](const QPushButton* button) {
        return button->text() == QStringLiteral("Forget usage history…");
    });
    ASSERT_NE(forget, buttons.end());

    // Presses the forget button and answers the question by the role of a button, whatever its
    // text. This works only because click() returns while the box is still open; a box that
    // blocked until answered would hang the test. A failed assertion in here ends the lambda, not
    // the test.
    const auto answer = [&](QMessageBox::ButtonRole role) {
        (*forget)->click();
        auto* box = window->findChild<QMessageBox*>();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return box->isVisible(); }));
        for (QAbstractButton* button : box->buttons()) {
            if (box->buttonRole(button) == role)
                button->click();
        }
    };
    // Declining changes nothing: the file is still there and the graph keeps its samples.
    answer(QMessageBox::RejectRole);
    EXPECT_TRUE(QFileInfo::exists(path()));
    EXPECT_FALSE(window->series().samples.empty());

    answer(QMessageBox::DestructiveRole);
    EXPECT_FALSE(QFileInfo::exists(path()));
    EXPECT_TRUE(recording_->kept());
    // The day view empties by itself, without the view being chosen again.
    EXPECT_TRUE(window->series().samples.empty());
}

TEST_F(UsageHistoryWindowTest, AHistoryStoredSinceTheWindowOpenedIsReadWhenItIsShownAgain)
{
    // Takes away the database that the fixture's constructor wrote, so the window opens with no
    // history at all; nullopt means the removal met no error.
    ASSERT_TRUE(history::removeUsageDatabase(path()) == std::nullopt);
    const auto window = shown();
    window->showView(graph::UsageView::day);
    EXPECT_TRUE(window->series().samples.empty());
    // Half an hour of traffic within the last day, written behind the window's back to the path it
    // was opened with.
    history::SqliteUsageStore store(path(), say());
    ASSERT_EQ(store.write(minutes(kEthernet, now_ - 3600, now_ - 1800, 100, 10)),
              history::UsageStore::WriteResult::written);
    // Being shown again is the only prompt the window gets: the view is not chosen again and the
    // clock stands still.
    window->hide();
    window->show();
    EXPECT_FALSE(window->series().samples.empty());
}

TEST_F(UsageHistoryWindowTest, FollowsThePanelsBrightness)
{
    const auto window = shown();
    // Asks the palette afresh at each call, so the same lambda serves before and after the change.
    // Lightness runs from 0 to 255, with 128 as the middle.
    const auto lightness = [&] { return window->palette().color(QPalette::Window).lightness(); };
    EXPECT_GT(lightness(), 128);
    window->setBrightness(Brightness::Dark);
    EXPECT_LT(lightness(), 128);
}

} // namespace
} // namespace pellora
