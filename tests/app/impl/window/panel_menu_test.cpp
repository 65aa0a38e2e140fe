/*
 * Checks the panel's context menu and details text through the state they leave behind: ticks, the
 * settings file, the autostart entry and the choices handed to the counter source. A Panel wires a
 * PanelInteraction to fakes and a private configuration home, and its tests trigger menu actions
 * directly. Ticks are read again when the menu is about to show, so after an outside change a test
 * calls open before it looks. Where saving matters, a second SettingsStore on the same path reads
 * the file back, which tells saved values from those only held in memory.
 */
#include "app/impl/window/panel_menu.h"

#include "app/impl/meter/meter_view.h"
#include "app/impl/settings/autostart.h"
#include "app/impl/settings/settings_store.h"
#include "app/impl/theme/app_theme.h"
#include "app/impl/window/panel_interaction.h"

#include "tests/support/bracketing_translator.h"
#include "tests/support/exact_geometry.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_interface_selection.h"
#include "tests/support/fake_window_facility.h"
#include "tests/support/private_config.h"
#include "tests/support/submenu.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHelpEvent>
#include <QMenu>
#include <QTest>
#include <QToolTip>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>

namespace pellora {
namespace {

using testing::BracketingTranslator;
using testing::Exactly;
using testing::FakeClock;
using testing::FakeInterfaceSelection;
using testing::FakeWindowFacility;
using testing::PrivateConfig;

// A panel in its window with a private configuration home, a window that reports the top-left
// corner it is told, and a counter source that offers an interface choice.
struct Panel
{
    // Declared first because the settings store is opened from it, and so destroyed last, after
    // everything that may still use the configuration home.
    PrivateConfig config;
    FakeClock clock;
    QWidget window;
    MeterView* view = new MeterView(clock, &window);
    std::shared_ptr<FakeWindowFacility> facility = std::make_shared<FakeWindowFacility>();
    // Has to stay above interaction: members are initialised in the order of declaration, and the
    // interaction is given this pointer while it is constructed.
    std::shared_ptr<SettingsStore> settings;
    std::shared_ptr<FakeInterfaceSelection> interfaces = std::make_shared<FakeInterfaceSelection>();
    // Received, then sent. 1288490189 / 1073741824 gives 1.2 GB and 84305510 / 1048576 gives 80.4
    // MB in the details text.
    CounterSample sinceStart{1288490189, 84305510};
    int quits = 0;
    // The last callback returns the member's current value, so a test can change sinceStart and
    // see the new totals without building another panel.
    PanelInteraction* interaction = new PanelInteraction(
        *view, facility, settings, interfaces, [this] { ++quits; }, [this] { return sinceStart; });

    // settingsFile, when given, is what the settings file holds at start.
    explicit Panel(const QByteArray& settingsFile = {}) : settings(open(config, settingsFile))
    {
        // This is the corner the facility reports, set apart from where the widget really is, so a
        // saved (300, 400) must have come from the facility.
        facility->position = {300, 400};
        view->apply({false, {0, 0}, bodyFont()});
        window.resize(420, 90);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    static std::shared_ptr<SettingsStore> open(const PrivateConfig& config, const QByteArray& settingsFile)
    {
        // With no content given, no file is created, so a test can check that nothing was ever
        // saved. Content has to be in place before the store is constructed on its path.
        if (!settingsFile.isEmpty())
            config.write(QStringLiteral("pellora/pellora.conf"), settingsFile);
        return std::make_shared<SettingsStore>(config.settingsPath());
    }

    std::ptrdiff_t drags() const { return std::ranges::count(facility->calls, "startDragging"); }
    QMenu& menu() const { return interaction->menu(); }
    // The separator takes an index as well: 0 is the start at login, 1 the position, 2 the
    // interfaces, 3 and 4 the history, 5 the separator and 6 Quit.
    QAction* item(int index) const { return menu().actions().at(index); }
    // Index 0 is the automatic rule and the interfaces follow in the order they were seen. Fetch
    // the list again after a trigger or an open rather than keeping it, since the entries follow
    // what the source reports.
    QList<QAction*> interfaceItems() const
    {
        return testing::submenu(menu(), QStringLiteral("Counted interfaces"))->actions();
    }
    // Opens the menu as a right click would, which reads every tick afresh.
    void open() const { emit menu().aboutToShow(); }
};

TEST(PanelMenu, EveryItemIsTranslatedInTheMenusContext)
{
    // Has to exist before the panel, whose menu is already filled when the constructor returns. A
    // text looked up in another context would come back without brackets.
    const BracketingTranslator translator("pellora::PanelMenu");
    const Panel panel;
    for (const QAction* item : panel.menu().actions()) {
        if (!item->isSeparator()) {
            EXPECT_TRUE(item->text().startsWith(u'[') && item->text().endsWith(u']'))
                << item->text().toStdString();
        }
    }
}

TEST(PanelMenu, ItemsComeInOrderAndEachHasAnAccessibleName)
{
    Panel panel;
    const QList<QAction*> items = panel.menu().actions();
    ASSERT_EQ(items.size(), 7);
    // The pair is the text and whether the item can be ticked; an empty text stands for the
    // separator.
    const std::vector<std::pair<QString, bool>> expected{{QStringLiteral("Start at login"), true},
                                                         {QStringLiteral("Remember position"), true},
                                                         {QStringLiteral("Counted interfaces"), false},
                                                         {QStringLiteral("Keep usage history"), true},
                                                         {QStringLiteral("Usage history…"), false},
                                                         {QString(), false},
                                                         {QStringLiteral("Quit"), false}};
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(&panel.menu());
    ASSERT_NE(menu, nullptr);
    // The separator is an accessible child too, so child i and action i are the same item in the
    // loop below.
    ASSERT_EQ(menu->childCount(), 7);
    for (int i = 0; i < 7; ++i) {
        const auto& [text, checkable] = expected[static_cast<std::size_t>(i)];
        EXPECT_EQ(items[i]->text(), text) << i;
        EXPECT_EQ(items[i]->isCheckable(), checkable) << i;
        EXPECT_EQ(items[i]->isSeparator(), text.isEmpty()) << i;
        if (!text.isEmpty()) {
            EXPECT_EQ(menu->child(i)->text(QAccessible::Name), text) << i;
        }
    }
    ASSERT_NE(items[2]->menu(), nullptr);
    QAccessibleInterface* submenu = QAccessible::queryAccessibleInterface(items[2]->menu());
    ASSERT_NE(submenu, nullptr);
    // The automatic rule and the three interfaces that the fake source offers.
    ASSERT_EQ(submenu->childCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(submenu->child(i)->text(QAccessible::Name).isEmpty()) << i;
}

struct KeyCase
{
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

class MenuFromTheKeyboard : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(MenuFromTheKeyboard, OpensAndTheArrowKeysMoveThroughIt)
{
    Panel panel;
    panel.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel.window));
    // The key goes to the window rather than the panel, so the menu must open without the panel
    // being clicked first.
    QTest::keyClick(&panel.window, GetParam().key, GetParam().modifiers);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.menu().isVisible(); }, 5000));
    QTest::keyClick(&panel.menu(), Qt::Key_Down);
    // Nothing is active when the menu opens, so the first Down lands on item 0 and not on item 1.
    EXPECT_EQ(panel.menu().activeAction(), panel.item(0));
    QTest::keyClick(&panel.menu(), Qt::Key_Down);
    EXPECT_EQ(panel.menu().activeAction(), panel.item(1));
    // Also closes the popup, which would otherwise still be open when the panel is destroyed.
    QTest::keyClick(&panel.menu(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel.menu().isVisible(); }, 5000));
}

INSTANTIATE_TEST_SUITE_P(Cases, MenuFromTheKeyboard,
                         ::testing::Values(KeyCase{"MenuKey", Qt::Key_Menu, Qt::NoModifier},
                                           KeyCase{"ShiftF10", Qt::Key_F10, Qt::ShiftModifier}),
                         [](const ::testing::TestParamInfo<KeyCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(PanelMenu, StartAtLoginWritesAndRemovesTheEntryAndItsTickFollowsTheFile)
{
    Panel panel;
    QAction* startAtLogin = panel.item(0);
    EXPECT_FALSE(startAtLogin->isChecked());

    // Triggering a checkable action flips its tick and runs its handler, so one call covers both
    // the tick and the file.
    startAtLogin->trigger();
    EXPECT_TRUE(startAtLogin->isChecked());
    EXPECT_TRUE(QFileInfo::exists(autostartPath()));
    startAtLogin->trigger();
    EXPECT_FALSE(startAtLogin->isChecked());
    EXPECT_FALSE(QFileInfo::exists(autostartPath()));

    // Made by someone else while the menu was closed.
    panel.config.write(QStringLiteral("autostart/io.pellora.pellora.desktop"), "[Desktop Entry]\n");
    // The tick is not expected to change while the menu stays closed; opening it is what reads the
    // file. An entry with nothing but its group header already counts as present.
    panel.open();
    EXPECT_TRUE(startAtLogin->isChecked());
    QFile::remove(autostartPath());
    panel.open();
    EXPECT_FALSE(startAtLogin->isChecked());
}

TEST(PanelMenu, RememberPositionSavesThePlaceNowAfterADragAndOnQuit)
{
    Panel panel;
    QAction* remember = panel.item(1);
    EXPECT_TRUE(remember->isEnabled());
    EXPECT_FALSE(remember->isChecked());

    // Switching the item on saves the current place at once, without waiting for a drag or for
    // quitting.
    remember->trigger();
    EXPECT_TRUE(panel.settings->values().rememberPosition);
    EXPECT_THAT(panel.settings->values().lastPosition, ::testing::Optional(Exactly(QPointF(300, 400))));

    // A drag hands the pointer to the window system, which moves the window; the place is saved
    // once the window stands still.
    QWindow* handle = panel.window.windowHandle();
    const QPoint start = panel.view->rect().center();
    // No release follows, because the window system has the pointer once the drag has started. The
    // end of the move therefore has to be noticed from the window itself.
    QTest::mousePress(handle, Qt::LeftButton, {}, start);
    QTest::mouseMove(handle, start + QPoint(40, 10));
    ASSERT_EQ(panel.drags(), 1);
    // The reported corner changes before the widget moves, so a read set off by the move already
    // finds (20, 30).
    panel.facility->position = {20, 30};
    panel.window.move(20, 30);
    // The save comes some time after the last move, so the test polls; Value turns the matcher
    // into a plain bool for that.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return ::testing::Value(panel.settings->values().lastPosition,
                                    ::testing::Optional(Exactly(QPointF(20, 30))));
        },
        5000));
    // A store opened afresh shows that the place reached the file and not just the running store.
    EXPECT_THAT(SettingsStore(panel.config.settingsPath()).values().lastPosition,
                ::testing::Optional(Exactly(QPointF(20, 30))));

    // The widget does not move this time, so (640, 480) can only be saved by the quit action,
    // which has to do so before or while it quits.
    panel.facility->position = {640, 480};
    panel.interaction->quitAction().trigger();
    EXPECT_EQ(panel.quits, 1);
    EXPECT_THAT(SettingsStore(panel.config.settingsPath()).values().lastPosition,
                ::testing::Optional(Exactly(QPointF(640, 480))));

    remember->trigger();
    EXPECT_FALSE(SettingsStore(panel.config.settingsPath()).values().rememberPosition);
}

TEST(PanelMenu, AWindowThatCannotTellItsPlaceKeepsTheRememberedOne)
{
    Panel panel;
    // Saves (300, 400) while the facility still answers; this is the value that must survive.
    panel.item(1)->trigger();
    panel.facility->failing = {"topLeft"};
    // A place that would be saved if the failing call were taken for an answer.
    panel.facility->position = {640, 480};

    ::testing::internal::CaptureStderr();
    panel.interaction->quitAction().trigger();
    const std::string reported = ::testing::internal::GetCapturedStderr();

    // Failing to read the place must not keep the user from quitting.
    EXPECT_EQ(panel.quits, 1);
    EXPECT_THAT(SettingsStore(panel.config.settingsPath()).values().lastPosition,
                ::testing::Optional(Exactly(QPointF(300, 400))));
    EXPECT_NE(reported.find("pellora.window: the window position is unknown: topLeft failed"),
              std::string::npos)
        << reported;
}

TEST(PanelMenu, WithoutRememberingADragSavesNothing)
{
    Panel panel;
    QWindow* handle = panel.window.windowHandle();
    const QPoint start = panel.view->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, start);
    QTest::mouseMove(handle, start + QPoint(40, 10));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, start + QPoint(40, 10));
    panel.interaction->quitAction().trigger();
    // Proves that a drag really began; otherwise the checks below would hold for a press that did
    // nothing.
    ASSERT_EQ(panel.drags(), 1);
    EXPECT_EQ(SettingsStore(panel.config.settingsPath()).values(), PelloraSettings{});
    // Default values alone would not show this: a file holding the defaults would read back the
    // same.
    EXPECT_FALSE(QFileInfo::exists(panel.config.settingsPath()));
}

// Turns items into text and tick pairs, so that one comparison covers order, names and state and a
// failure prints the whole list.
std::vector<std::pair<QString, bool>> ticks(const QList<QAction*>& items)
{
    std::vector<std::pair<QString, bool>> ticks;
    for (const QAction* item : items)
        ticks.emplace_back(item->text(), item->isChecked());
    return ticks;
}

using Ticks = std::vector<std::pair<QString, bool>>;
using Names = std::vector<std::string>;

TEST(PanelMenu, CountedInterfacesSwitchBetweenTheRuleAndTheUsersOwnSet)
{
    Panel panel;
    EXPECT_TRUE(panel.item(2)->isEnabled());
    // While the rule is in force, the ticks of the interfaces show what it counts: eth0 and wlan0,
    // but not docker0.
    EXPECT_EQ(ticks(panel.interfaceItems()),
              (Ticks{{"Automatic", true}, {"eth0", true}, {"wlan0", true}, {"docker0", false}}));

    // Ticking an interface keeps what the rule counted and adds it.
    panel.interfaceItems().at(3)->trigger();
    // The user's set starts from what was counted at that moment, so one click gives three names
    // and not docker0 alone.
    EXPECT_EQ(panel.interfaces->choices.back(), (InterfaceChoice{Names{"eth0", "wlan0", "docker0"}}));
    EXPECT_EQ(ticks(panel.interfaceItems()),
              (Ticks{{"Automatic", false}, {"eth0", true}, {"wlan0", true}, {"docker0", true}}));

    // Item 1 is eth0, which is ticked, so this takes it out and leaves the other two in their
    // order.
    panel.interfaceItems().at(1)->trigger();
    EXPECT_EQ(panel.interfaces->choices.back(), (InterfaceChoice{Names{"wlan0", "docker0"}}));
    EXPECT_EQ(SettingsStore(panel.config.settingsPath()).values().interfaces,
              (InterfaceChoice{Names{"wlan0", "docker0"}}));

    // Going back to the rule drops the user's own set, in the file as well.
    panel.interfaceItems().at(0)->trigger();
    EXPECT_TRUE(panel.interfaces->choices.back().automatic());
    EXPECT_TRUE(SettingsStore(panel.config.settingsPath()).values().interfaces.automatic());
    panel.open();
    EXPECT_EQ(ticks(panel.interfaceItems()),
              (Ticks{{"Automatic", true}, {"eth0", true}, {"wlan0", true}, {"docker0", false}}));
}

TEST(PanelMenu, ASavedSetIsTickedAsSavedAndANewInterfaceAppearsWhenSeen)
{
    // Names are separated by commas and the space after one is not part of the name. Neither
    // interface is among those the fake source has seen.
    Panel panel("[interfaces]\ncounted=wg0, eth1\n");
    // As the start-up hands the saved choice to the source.
    panel.interfaces->choose(panel.settings->values().interfaces);
    panel.open();
    // Nothing is ticked, not even the automatic rule: a set is in force, but none of its members
    // is present.
    EXPECT_EQ(ticks(panel.interfaceItems()),
              (Ticks{{"Automatic", false}, {"eth0", false}, {"wlan0", false}, {"docker0", false}}));
    // Absent until now: it counts, and is ticked, once seen.
    panel.interfaces->seen.push_back("wg0");
    panel.open();
    EXPECT_EQ(
        ticks(panel.interfaceItems()),
        (Ticks{{"Automatic", false}, {"eth0", false}, {"wlan0", false}, {"docker0", false}, {"wg0", true}}));
    // Only names that are both chosen and seen are counted, so eth1 is still missing here.
    EXPECT_EQ(panel.interfaces->countedInterfaces(), (Names{"wg0"}));
    // Unticking the only one seen keeps the absent one in the set.
    panel.interfaceItems().at(4)->trigger();
    // The saved set was wg0 and eth1; removing wg0 must leave eth1, although the menu has no item
    // for it.
    EXPECT_EQ(panel.interfaces->choices.back(), (InterfaceChoice{Names{"eth1"}}));
}

// Any name the kernel lists: all bytes but NUL, '/' and white space.
struct NameCase
{
    // Becomes part of the test's name, where the bytes of the interface name would not be allowed.
    const char* label;
    // Raw bytes, not text: it need not be valid UTF-8 and has to come back unchanged.
    std::string name;
    // The item's text.
    QString shown;
};

class InterfaceNames : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(InterfaceNames, AreChosenSavedReadBackAndTickedAsTheyAre)
{
    const std::string& name = GetParam().name;
    const Names seen{"eth0", name};
    // Carries the file's bytes from the first panel to the second. The first is destroyed at the
    // end of the block, so nothing else links the two runs.
    QByteArray saved;
    {
        Panel panel;
        panel.interfaces->seen = seen;
        // The rule counts eth0 alone, so the name under test starts without a tick and triggering
        // it adds it.
        panel.interfaces->ruleCounts = {"eth0"};
        // The source was changed after the menu was built, so the menu has to be opened before
        // item 2 is the name under test.
        panel.open();
        panel.interfaceItems().at(2)->trigger();
        EXPECT_EQ(panel.interfaces->choices.back(), (InterfaceChoice{Names{"eth0", name}}));
        EXPECT_EQ(SettingsStore(panel.config.settingsPath()).values().interfaces,
                  (InterfaceChoice{Names{"eth0", name}}));
        saved = panel.config.read(QStringLiteral("pellora/pellora.conf"));
    }
    Panel restarted(saved);
    // Compared byte for byte, before the menu turns the name into text.
    EXPECT_EQ(restarted.settings->values().interfaces, (InterfaceChoice{Names{"eth0", name}}));
    restarted.interfaces->seen = seen;
    // Hands the saved choice to the source, as the start-up does, so that the ticks follow it.
    restarted.interfaces->choose(restarted.settings->values().interfaces);
    restarted.open();
    EXPECT_EQ(ticks(restarted.interfaceItems()),
              (Ticks{{"Automatic", false}, {"eth0", true}, {GetParam().shown, true}}));
}

// Each name strains one step of the round trip. The comma also separates names in the file, so
// "a,b" must come back as one name, and "%41" must not be decoded to "A". Bytes that are not UTF-8
// are shown as replacement characters but saved as they are. An ampersand is doubled in the item's
// text, because a single one marks a shortcut letter in a Qt menu.
INSTANTIATE_TEST_SUITE_P(
    Cases, InterfaceNames,
    ::testing::Values(NameCase{"Plain", "wlp3s0", QStringLiteral("wlp3s0")},
                      NameCase{"ControlCharacter", "tun\x01x", QStringLiteral("tun\x01x")},
                      NameCase{"Delete", "del\x7f", QStringLiteral("del\x7f")},
                      NameCase{"Comma", "a,b", QStringLiteral("a,b")},
                      NameCase{"IniPunctuation", "q\"\\;=#[", QStringLiteral("q\"\\;=#[")},
                      NameCase{"NotUtf8", "bad\xff\xfe", QStringLiteral("bad\ufffd\ufffd")},
                      NameCase{"Utf8", "veth\u00e9", QStringLiteral("veth\u00e9")},
                      NameCase{"PercentAndAt", "@50%41", QStringLiteral("@50%41")},
                      NameCase{"Ampersand", "a&b", QStringLiteral("a&&b")}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.label); });

TEST(PanelMenu, UsageHistoryOpensTheWindowAndIsDisabledWithoutOne)
{
    QWidget panel;
    int opened = 0;
    // Built without an interaction, a settings store or an interface choice, so the state of the
    // history item depends on the last callback alone.
    PanelMenu menu(
        panel, nullptr, nullptr, nullptr, [] {}, nullptr, [&] { ++opened; });
    emit menu.menu().aboutToShow();
    const QList<QAction*> items = menu.menu().actions();
    ASSERT_EQ(items.indexOf(&menu.usageHistoryAction()), items.indexOf(&menu.keepHistoryAction()) + 1);
    ASSERT_TRUE(menu.usageHistoryAction().isEnabled());
    menu.usageHistoryAction().trigger();
    // Triggered twice, because the item is a command and not a toggle: each trigger has to call
    // the callback.
    menu.usageHistoryAction().trigger();
    EXPECT_EQ(opened, 2);

    // Leaves out the last argument, so there is no window to open and the item has to be disabled
    // rather than do nothing when chosen.
    PanelMenu without(
        panel, nullptr, nullptr, nullptr, [] {}, nullptr);
    emit without.menu().aboutToShow();
    EXPECT_FALSE(without.usageHistoryAction().isEnabled());
}

TEST(PanelMenu, ASourceWithOneTotalDisablesTheInterfaceChoice)
{
    // Not used by name; it is held so that the menu, which looks for the autostart entry, works in
    // a private configuration home.
    PrivateConfig config;
    FakeClock clock;
    QWidget window;
    auto* view = new MeterView(clock, &window);
    auto* interaction = new PanelInteraction(*view, nullptr, nullptr, nullptr, [] {});
    const QList<QAction*> items = interaction->menu().actions();
    // Remembering the position needs a facility and a store, and choosing interfaces needs a
    // source that offers a choice. Starting at login needs neither, so it stays enabled.
    EXPECT_FALSE(items.at(1)->isEnabled());
    EXPECT_FALSE(items.at(2)->isEnabled());
    EXPECT_TRUE(items.at(0)->isEnabled());
    // With no callback for the totals both read as zero, and with no interface choice the text
    // speaks of all adapters.
    EXPECT_EQ(interaction->details(),
              QStringLiteral("Counting all adapters \u2014 since start \u2193 0.0 B \u2191 0.0 B"));
}

TEST(PanelDetails, AreTheTooltipAndTheAccessibleDescription)
{
    Panel panel;
    const QString expected =
        QStringLiteral("Counting eth0, wlan0 \u2014 since start \u2193 1.2 GB \u2191 80.4 MB");
    EXPECT_EQ(panel.interaction->details(), expected);

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(panel.view);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Description), expected);

    const QPoint middle = panel.view->rect().center();
    QHelpEvent hover(QEvent::ToolTip, middle, panel.view->mapToGlobal(middle));
    // Sent straight to the view, which avoids waiting for the hover delay before a tooltip.
    QApplication::sendEvent(panel.view, &hover);
    ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 5000));
    EXPECT_EQ(QToolTip::text(), expected);

    // Read afresh each time: the totals have moved on.
    panel.sinceStart = {2048, 0};
    // Asked through the same accessible object as before, so a description stored when it was
    // created would fail. 2048 / 1024 gives 2.0 KB.
    EXPECT_EQ(accessible->text(QAccessible::Description),
              QStringLiteral("Counting eth0, wlan0 \u2014 since start \u2193 2.0 KB \u2191 0.0 B"));
    // The tooltip belongs to the application and not to this panel, so it could still be visible
    // to a later test.
    QToolTip::hideText();
}

} // namespace
} // namespace pellora
