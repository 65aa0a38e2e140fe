/*
 * Turns the panel's events into window drags, the menu, the tooltip and the window's input region.
 * An event filter on the panel feeds the gesture, which decides when a drag starts; the window
 * facility then carries it out. The window's moves restart a timer, and once it runs out the menu
 * remembers the position. The input region is reported on show, when the panel's box moves within
 * the window, and when the window's screen or that screen's DPI changes.
 */
#include "app/impl/window/panel_interaction.h"

#include "app/core/meter/panel_details.h"
#include "app/core/meter/panel_layout.h"
#include "app/impl/history/usage_recording.h"
#include "app/impl/meter/meter_view.h"
#include "app/impl/sampling/interface_selection.h"
#include "app/impl/window/panel_menu.h"
#include "toolkit/uncaught_errors.h"
#include "toolkit/window_facility.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

namespace pellora {
namespace {

// How long the window stays still before a drag counts as ended.
constexpr int kSettledMs = 400;

} // namespace

// The menu takes the shared pointers by move, so it must be initialised after window_, interfaces_
// and history_, which copy the same parameters. The panel is the QObject parent and so owns this
// object.
PanelInteraction::PanelInteraction(MeterView& panel, std::shared_ptr<toolkit::WindowFacility> window,
                                   std::shared_ptr<SettingsStore> settings,
                                   std::shared_ptr<InterfaceSelection> interfaces, std::function<void()> quit,
                                   std::function<CounterSample()> sinceStart,
                                   std::shared_ptr<history::UsageRecording> history,
                                   std::function<void()> openHistory)
    : QObject(&panel), panel_(panel), window_(window), interfaces_(interfaces),
      sinceStart_(std::move(sinceStart)), history_(history), gesture_(QApplication::startDragDistance()),
      settled_(new QTimer(this)),
      menu_(new PanelMenu(panel, std::move(window), std::move(settings), std::move(interfaces),
                          std::move(quit), std::move(history), std::move(openHistory)))
{
    // The menu key and Shift+F10 open the menu wherever the focus is in the window.
    auto* openMenu = new QAction(tr("Open menu"), &panel);
    openMenu->setShortcuts({QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)});
    openMenu->setShortcutContext(Qt::WindowShortcut);
    connect(openMenu, &QAction::triggered, this, &PanelInteraction::openMenuFromKeyboard);
    panel.addAction(openMenu);
    settled_->setSingleShot(true);
    settled_->setInterval(kSettledMs);
    connect(settled_, &QTimer::timeout, menu_, &PanelMenu::rememberPosition);
    // The answer goes back through the pointer: within one thread the connection is direct, so the
    // text is filled in when the emit returns.
    connect(&panel, &MeterView::detailsRequested, this, [this](QString* text) { *text = details(); });
    panel.installEventFilter(this);
}

QAction& PanelInteraction::quitAction() const
{
    return menu_->quitAction();
}

QMenu& PanelInteraction::menu() const
{
    return menu_->menu();
}

// Gathers what the tooltip and the view's details request show. A source that is missing leaves
// its value unset, not zero, except the count since the start, which falls back to a default
// CounterSample.
QString PanelInteraction::details() const
{
    std::optional<std::vector<std::string>> counted;
    if (interfaces_)
        counted = interfaces_->countedInterfaces();
    std::optional<CounterSample> today;
    if (const auto kept = history_ ? history_->today() : std::nullopt)
        today =
            CounterSample{static_cast<std::int64_t>(kept->received), static_cast<std::int64_t>(kept->sent)};
    std::optional<LimitStanding> cycle;
    // A cycle without a limit is left out altogether, as there is nothing to measure its use
    // against.
    if (const auto standing = history_ ? history_->cycle() : std::nullopt; standing && standing->limit)
        cycle = LimitStanding{static_cast<std::int64_t>(standing->used),
                              static_cast<std::int64_t>(*standing->limit)};
    return QString::fromStdString(
        panelDetails(counted, sinceStart_ ? sinceStart_() : CounterSample{}, today, cycle));
}

void PanelInteraction::openMenuFromKeyboard()
{
    // Anchored to the panel's bottom edge, one corner radius in from the left, where the straight
    // part of the edge begins.
    const QRectF& box = panel_.layout().panel;
    menu().popup(panel_.mapToGlobal(
        QPoint(static_cast<int>(box.x() + panel_metrics::kCornerRadius), static_cast<int>(box.bottom()))));
}

void PanelInteraction::startDrag()
{
    // From the first drag on, the window's moves are followed; installing again changes nothing.
    if (panel_.window() != &panel_)
        panel_.window()->installEventFilter(this);
    // The gesture's point is in panel coordinates and is mapped to the window's. The call is
    // detached, so the event handler returns without waiting for the drag.
    toolkit::runDetached(window_->startDragging(panel_.mapTo(panel_.window(), gesture_.pressedAt())));
}

// Tests the rounded outline, not the box: with a radius of 10, a point 1 in and 1 down from the
// corner lies about 12.7 from the arc's centre and is off the panel.
bool PanelInteraction::onPanel(const QPointF& at) const
{
    const QRectF& box = panel_.layout().panel;
    QPainterPath outline;
    outline.addRoundedRect(box, panel_metrics::kCornerRadius, panel_metrics::kCornerRadius);
    return outline.contains(at);
}

void PanelInteraction::reportInputRegion()
{
    if (!window_)
        return;
    // Stored before the detached call, so later comparisons are with the area last asked for,
    // whether or not that call has finished.
    reportedArea_ = inputArea();
    toolkit::runDetached(window_->setInputRegion(reportedArea_, panel_metrics::kCornerRadius));
}

void PanelInteraction::reportInputRegionIfMoved()
{
    // Skips areas already reported. Screen and DPI changes bypass this check, because they can
    // alter the device pixels while the area in Qt's units stays equal.
    if (window_ && inputArea() != reportedArea_)
        reportInputRegion();
}

QRectF PanelInteraction::inputArea() const
{
    const QRectF& box = panel_.layout().panel;
    // Window coordinates: a box at (4, 4) in a panel placed at (10, 0) starts at (14, 4).
    return {panel_.mapTo(panel_.window(), box.topLeft()), box.size()};
}

void PanelInteraction::followWindow()
{
    QWindow* handle = panel_.window()->windowHandle();
    // Shown again with the same native window, the existing connection stays; a second one would
    // report each screen change twice.
    if (handle == followed_)
        return;
    disconnect(screenChange_);
    followed_ = handle;
    if (handle)
        screenChange_ = connect(handle, &QWindow::screenChanged, this, &PanelInteraction::onScreenChanged);
}

void PanelInteraction::onScreenChanged()
{
    // Moves the DPI connections to the new screen before reporting, so the old screen no longer
    // triggers reports.
    followScreen();
    reportInputRegion();
}

void PanelInteraction::followScreen()
{
    disconnect(logicalDpi_);
    disconnect(physicalDpi_);
    const QScreen* screen = panel_.screen();
    if (!screen)
        return;
    // The device pixel ratio follows the logical DPI where Qt scales, the platform's ratio elsewhere
    // (devicePixelRatio's own change signal).
    logicalDpi_ =
        connect(screen, &QScreen::logicalDotsPerInchChanged, this, &PanelInteraction::reportInputRegion);
    physicalDpi_ =
        connect(screen, &QScreen::physicalDotsPerInchChanged, this, &PanelInteraction::reportInputRegion);
}

// Returns true only for requests answered here, the menu and the tooltip; mouse, move, resize and
// show events still reach the panel.
bool PanelInteraction::eventFilter(QObject* watched, QEvent* event)
{
    // Each move restarts the wait: moves at 0, 100 and 250 ms lead to one save, at 650 ms.
    if (watched == panel_.window() && watched != &panel_ && event->type() == QEvent::Move)
        settled_->start();
    if (watched != &panel_)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* press = static_cast<QMouseEvent*>(event);
        gesture_.press(press->button(), press->position(), onPanel(press->position()));
        break;
    }
    case QEvent::MouseMove: {
        const auto* move = static_cast<QMouseEvent*>(event);
        // The gesture is asked first, so it sees each move even when there is no window facility
        // to drag with.
        if (gesture_.move(move->position()) && window_)
            startDrag();
        break;
    }
    case QEvent::MouseButtonRelease:
        gesture_.release(static_cast<QMouseEvent*>(event)->button());
        break;
    case QEvent::ContextMenu: {
        const auto* request = static_cast<QContextMenuEvent*>(event);
        // A keyboard request opens the menu wherever the pointer is; the outline test below is for
        // the other requests.
        if (request->reason() == QContextMenuEvent::Keyboard) {
            openMenuFromKeyboard();
            return true;
        }
        if (!onPanel(request->pos()))
            return false;
        menu().popup(request->globalPos());
        return true;
    }
    case QEvent::ToolTip: {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (onPanel(help->pos()))
            QToolTip::showText(help->globalPos(), details(), &panel_);
        else
            QToolTip::hideText();
        // Consumed off the panel as well, after hiding any tooltip still shown.
        return true;
    }
    case QEvent::Resize:
    case QEvent::Move:
        // The widget's size follows the panel's in whole pixels; the panel's own box decides.
        reportInputRegionIfMoved();
        break;
    case QEvent::Show:
        // The facility counts the region in the window's device pixels. Shown, the panel's window
        // has its native window, whose screen is followed from then on.
        followWindow();
        // Called even if the native window is the same, so each show reports the region without
        // comparing it with the last one.
        onScreenChanged();
        break;
    default:
        break;
    }
    return false;
}

} // namespace pellora
