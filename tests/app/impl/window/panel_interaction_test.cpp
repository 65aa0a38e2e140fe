/*
 * Drives PanelInteraction with synthetic mouse, key and context-menu events on a real Qt window
 * and checks what it asks of the window system. The requests end in a FakeWindowFacility, which
 * logs calls by name and keeps the values it was last given, so a test counts names in that log or
 * reads those values. An Overlay is shown and exposed before the test body runs, so a test about
 * later requests clears the log first. Positions sent to the window handle are window coordinates;
 * events sent to the view use the view's own.
 */
#include "app/impl/window/panel_interaction.h"

#include "app/impl/meter/meter_view.h"
#include "app/impl/pellora_widget.h"
#include "app/impl/theme/app_theme.h"
#include "app/impl/window/quit_action.h"

#include "tests/support/exact_geometry.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_counter_source.h"
#include "tests/support/fake_window_facility.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace pellora {
namespace {

using testing::Exactly;
using testing::FakeClock;
using testing::FakeWindowFacility;

// A 420x90 window with the panel at its top-left corner, as the overlay lays it out, or where a
// test puts it.
struct Overlay
{
    // Members are destroyed in reverse order, so the window deletes its child view while the clock
    // the view was built from still exists.
    FakeClock clock;
    QWidget window;
    MeterView* view = new MeterView(clock, &window);
    std::shared_ptr<FakeWindowFacility> facility = std::make_shared<FakeWindowFacility>();
    int quits = 0;
    // The quit callback captures this, so an Overlay has to stay where it was constructed; its
    // QWidget member already rules out copying. The null arguments leave out the settings store
    // and the interface choice.
    PanelInteraction* interaction =
        new PanelInteraction(*view, facility, nullptr, nullptr, [this] { ++quits; });

    explicit Overlay(QPoint panelAt = {})
    {
        // The interaction already exists when the panel is placed, filled and shown, so the region
        // it reports has to follow these changes.
        view->move(panelAt);
        view->apply({false, {0, 0}, bodyFont()});
        window.resize(420, 90);
        window.show();
        // A constructor cannot use ASSERT, which returns from the function, so a window that is
        // not exposed in time is recorded as a failure and the test body still runs.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // A widget has no window handle until its native window is created, which here happens when
    // the constructor shows it.
    QWindow* handle() const { return window.windowHandle(); }
    // This is in the view's coordinates and equals a window position only while the panel sits at
    // the origin. With the panel at (30, 20) it would be off by that much, so such a test uses the
    // view's geometry instead.
    QPoint panelMiddle() const { return view->rect().center(); }
    std::ptrdiff_t calls(const char* name) const { return std::ranges::count(facility->calls, name); }
};

struct PointerCase
{
    const char* name;
    Qt::MouseButton button;
    // Where the button goes down, in window coordinates; nullopt is the panel's middle.
    std::optional<QPoint> at;
    // The whole movement from press to release, which the test splits into four steps.
    QPoint movedBy;
    int drags;
};

class PanelPointer : public ::testing::TestWithParam<PointerCase>
{
};

TEST_P(PanelPointer, StartsADragOnlyForThePrimaryButtonMovedOnThePanel)
{
    Overlay overlay;
    const PointerCase& pointer = GetParam();
    const QPoint start = pointer.at.value_or(overlay.panelMiddle());
    // The event goes to the window rather than the view, so Qt itself picks the widget under the
    // point, as it does for a real pointer.
    QTest::mousePress(overlay.handle(), pointer.button, {}, start);
    // Several small steps, as a hand moves.
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(overlay.handle(), start + pointer.movedBy * step / 4);
    QTest::mouseRelease(overlay.handle(), pointer.button, {}, start + pointer.movedBy);
    // A movement of (40, 12) arrives as (10, 3), (20, 6), (30, 9) and (40, 12). The count must
    // still be 1, so moves that follow the start of a drag must not start another.
    EXPECT_EQ(overlay.calls("startDragging"), pointer.drags);
}

// Half of it keeps a case below the threshold: with a distance of 10 the pointer moves 5 pixels.
const int kDistance = QApplication::startDragDistance();

// The press decides, not the path: the last two cases move far enough but begin off the panel. The
// point (1, 1) is inside the panel's rectangle yet outside the arc of its corner once the radius
// exceeds about 3.4.
INSTANTIATE_TEST_SUITE_P(
    Cases, PanelPointer,
    ::testing::Values(
        PointerCase{"PrimaryMovedOnThePanel", Qt::LeftButton, std::nullopt, {40, 12}, 1},
        PointerCase{"PrimaryWithoutMovement", Qt::LeftButton, std::nullopt, {0, 0}, 0},
        PointerCase{"PrimaryWithinTheDragDistance", Qt::LeftButton, std::nullopt, {kDistance / 2, 0}, 0},
        PointerCase{"SecondaryMoved", Qt::RightButton, std::nullopt, {40, 12}, 0},
        PointerCase{"MiddleMoved", Qt::MiddleButton, std::nullopt, {40, 12}, 0},
        PointerCase{"PrimaryInTheTransparentArea", Qt::LeftButton, QPoint(410, 80), {-40, -12}, 0},
        PointerCase{"PrimaryInTheRoundedCorner", Qt::LeftButton, QPoint(1, 1), {40, 12}, 0}),
    [](const ::testing::TestParamInfo<PointerCase>& info) { return std::string(info.param.name); });

// The window system keeps the pressed point under the pointer: it hears of the press, not of the
// move that reached the drag distance, in window coordinates.
TEST(PanelInteraction, DragHandsOverWhereThePressWasInTheWindow)
{
    // Away from the origin, view and window coordinates differ, so a mix-up shows: view
    // coordinates would be (30, 20) too small, and the place of the move (60, 25) too large.
    Overlay overlay(QPoint(30, 20));
    const QPoint press = overlay.view->geometry().center();
    QTest::mousePress(overlay.handle(), Qt::LeftButton, {}, press);
    QTest::mouseMove(overlay.handle(), press + QPoint(60, 25));
    QTest::mouseRelease(overlay.handle(), Qt::LeftButton, {}, press + QPoint(60, 25));
    ASSERT_EQ(overlay.calls("startDragging"), 1);
    EXPECT_THAT(overlay.facility->dragPressedAt, Exactly(QPointF(press)));
}

// The window is driven without being awaited: its failures are reported and stop nothing.
TEST(PanelInteraction, FailuresOfTheWindowAreReportedAndTheNextDragStillReachesIt)
{
    // An Overlay does not serve here, because its constructor shows the window before a test could
    // set the failing calls or start capturing stderr.
    FakeClock clock;
    QWidget window;
    auto* view = new MeterView(clock, &window);
    const auto facility = std::make_shared<FakeWindowFacility>();
    // A failing call is still logged, which is why the counts below can tell that it was
    // attempted.
    facility->failing = {"startDragging", "setInputRegion"};
    new PanelInteraction(*view, facility, nullptr, nullptr, [] {});
    view->apply({false, {0, 0}, bodyFont()});
    window.resize(420, 90);

    ::testing::internal::CaptureStderr();
    window.show();
    // The result is kept and asserted later: an ASSERT that returned here would leave stderr
    // captured for the tests that follow.
    const bool exposed = QTest::qWaitForWindowExposed(&window);
    const QPoint press = view->rect().center();
    // The second round shows that a failed drag leaves no state behind that would block the next
    // one.
    for (int drag = 0; drag < 2; ++drag) {
        QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, press);
        QTest::mouseMove(window.windowHandle(), press + QPoint(40, 12));
        QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, press + QPoint(40, 12));
    }
    const std::string reported = ::testing::internal::GetCapturedStderr();

    ASSERT_TRUE(exposed);
    EXPECT_EQ(std::ranges::count(facility->calls, "startDragging"), 2);
    EXPECT_GT(std::ranges::count(facility->calls, "setInputRegion"), 0);
    EXPECT_NE(reported.find("pellora.toolkit: Unhandled exception: startDragging failed"), std::string::npos)
        << reported;
    EXPECT_NE(reported.find("setInputRegion failed"), std::string::npos) << reported;
}

TEST(PanelInteraction, InputRegionIsThePanelAndFollowsItsWidth)
{
    Overlay overlay;
    ASSERT_GT(overlay.calls("setInputRegion"), 0);
    // A copy, because the next apply lays the panel out again and the old width is still needed.
    const QRectF narrow = overlay.view->layout().panel;
    EXPECT_THAT(overlay.facility->inputRegion, Exactly(QRectF(0, 0, narrow.width(), narrow.height())));
    EXPECT_EQ(overlay.facility->inputCornerRadius, panel_metrics::kCornerRadius);

    // With one decimal both rates round up to 1024.0 in their unit: 1023.96 directly, and 1048575
    // as 1023.999 times 1024. These are long readouts, so the panel has to grow.
    overlay.view->apply({false, {1023.96, 1048575}, bodyFont()});
    const QRectF wide = overlay.view->layout().panel;
    // Without this check a region that was never updated could pass the comparison below.
    ASSERT_GT(wide.width(), narrow.width());
    EXPECT_EQ(overlay.facility->inputRegion.width(), wide.width());
}

// The window system hears of the panel's widget changing size or place only when the panel's own
// rectangle lies elsewhere in the window.
TEST(PanelInteraction, InputRegionIsSentAgainOnlyWhenThePanelsRectangleChanges)
{
    Overlay overlay;
    overlay.facility->calls.clear();
    // The widget grows by one pixel while the panel drawn inside it keeps its rectangle, so
    // nothing may be sent.
    overlay.view->setFixedSize(overlay.view->width() + 1, overlay.view->height());
    EXPECT_EQ(overlay.calls("setInputRegion"), 0);

    overlay.view->move(1, 0);
    ASSERT_EQ(overlay.calls("setInputRegion"), 1);
    EXPECT_EQ(overlay.facility->inputRegion.topLeft(), QPointF(1, 0));
}

TEST(PanelInteraction, InputRegionIsInWindowCoordinates)
{
    const Overlay overlay(QPoint(30, 20));
    ASSERT_GT(overlay.calls("setInputRegion"), 0);
    EXPECT_THAT(overlay.facility->inputRegion.topLeft(), Exactly(QPointF(30, 20)));
}

struct ScaleChange
{
    const char* name;
    // What Qt emits when the window's device pixel ratio may have changed.
    std::function<void(QWindow&)> happen;
};

class InputRegionOnScaleChange : public ::testing::TestWithParam<ScaleChange>
{
};

// The facility turns the region into device pixels, so a new scale needs the region again.
TEST_P(InputRegionOnScaleChange, IsSentAgain)
{
    Overlay overlay;
    overlay.facility->calls.clear();
    // Emptied so that the rectangle compared below can only come from the new call.
    overlay.facility->inputRegion = {};
    GetParam().happen(*overlay.handle());
    ASSERT_EQ(overlay.calls("setInputRegion"), 1);
    const QRectF& panel = overlay.view->layout().panel;
    EXPECT_THAT(overlay.facility->inputRegion, Exactly(QRectF(0, 0, panel.width(), panel.height())));
}

// The signals are emitted by hand and the screen stays the same, so the region must be sent again
// on the signal alone, even when the rectangle has not changed.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputRegionOnScaleChange,
    ::testing::Values(
        ScaleChange{"AnotherScreen", [](QWindow& window) { emit window.screenChanged(window.screen()); }},
        ScaleChange{"LogicalDpiOfTheScreen",
                    [](QWindow& window) { emit window.screen()->logicalDotsPerInchChanged(192); }},
        ScaleChange{"PixelRatioOfTheScreen",
                    [](QWindow& window) { emit window.screen()->physicalDotsPerInchChanged(192); }}),
    [](const ::testing::TestParamInfo<ScaleChange>& info) { return std::string(info.param.name); });

TEST(PanelInteraction, RightClickOnThePanelOpensAMenuWhoseQuitQuits)
{
    Overlay overlay;
    // The point (1, 1) is on the widget but in the panel's rounded corner, where a right click
    // must open nothing.
    QContextMenuEvent outside(QContextMenuEvent::Mouse, QPoint(1, 1),
                              overlay.view->mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(overlay.view, &outside);
    EXPECT_FALSE(overlay.interaction->menu().isVisible());

    QContextMenuEvent request(QContextMenuEvent::Mouse, overlay.panelMiddle(),
                              overlay.view->mapToGlobal(overlay.panelMiddle()));
    QApplication::sendEvent(overlay.view, &request);
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay.interaction->menu().isVisible(); }, 5000));
    const QList<QAction*> actions = overlay.interaction->menu().actions();
    // The separator counts as an action too.
    ASSERT_EQ(actions.size(), 7);
    EXPECT_EQ(actions.back()->text(), QStringLiteral("Quit"));
    actions.back()->trigger();
    EXPECT_EQ(overlay.quits, 1);
}

TEST(PanelInteraction, QuitShortcutQuitsWhileTheWindowHasFocus)
{
    Overlay overlay;
    overlay.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&overlay.window));
    const QList<QKeySequence> shortcuts = quitShortcuts();
    // Also guards the call to front below, which needs a list that is not empty.
    ASSERT_FALSE(shortcuts.isEmpty());
    EXPECT_EQ(overlay.interaction->quitAction().shortcuts(), shortcuts);
    // A key sequence can hold several chords; the first one is split into key and modifiers, so
    // Ctrl+Q would become Q with the control modifier.
    const QKeyCombination key = shortcuts.front()[0];
    QTest::keyClick(&overlay.window, key.key(), key.keyboardModifiers());
    EXPECT_EQ(overlay.quits, 1);
}

TEST(PelloraWidget, OnlyTheDesktopPanelDrivesItsWindow)
{
    const auto source = std::make_shared<testing::FakeCounterSource>();
    const MeterServices services{std::make_shared<FakeClock>(), source};
    const PelloraWidget desktop(true, services, themeFor(Brightness::Light),
                                std::make_shared<FakeWindowFacility>());
    const PelloraWidget mobile(false, services, themeFor(Brightness::Light));
    // findChild searches the whole object tree, so the interaction may hang at any depth below the
    // widget.
    EXPECT_NE(desktop.findChild<PanelInteraction*>(), nullptr);
    EXPECT_EQ(mobile.findChild<PanelInteraction*>(), nullptr);
}

} // namespace
} // namespace pellora
