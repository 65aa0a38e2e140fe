/*
 * Turns the panel's mouse, menu and geometry events into calls on the window controls. An event
 * filter on the MeterView feeds the drag gesture, opens the menu, and reports the panel's rounded
 * outline as the input region whenever its place, size or screen may have changed. Mouse events
 * are only observed, so the panel still receives them; a context menu request that opens the menu
 * is consumed.
 */
#include "app/window/panel_interaction.h"

#include "app/meter/meter_view.h"
#include "app/meter/panel_layout.h"
#include "app/window/quit_action.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainterPath>
#include <QScreen>

namespace pellora {
namespace {

PointerButton toPointerButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return PointerButton::Primary;
    case Qt::RightButton:
        return PointerButton::Secondary;
    default:
        return PointerButton::Other;
    }
}

toolkit::Point toPoint(const QPointF& point)
{
    return {point.x(), point.y()};
}

} // namespace

// The panel is the Qt parent of this object and of the menu, so both are deleted with it.
PanelInteraction::PanelInteraction(MeterView& panel, WindowControls controls, std::function<void()> quit)
    : QObject(&panel), panel_(panel), controls_(std::move(controls)),
      gesture_(QApplication::startDragDistance()), quit_(addQuitAction(panel, std::move(quit))),
      menu_(new QMenu(&panel))
{
    menu_->addAction(quit_);
    panel.installEventFilter(this);
}

bool PanelInteraction::onPanel(const QPointF& at) const
{
    const Box& box = panel_.layout().panel;
    QPainterPath outline;
    outline.addRoundedRect(QRectF(box.x, box.y, box.width, box.height), panel_metrics::kCornerRadius,
                           panel_metrics::kCornerRadius);
    // Points in the cut-off corners count as outside, as they do for the input region, which uses
    // the same radius.
    return outline.contains(at);
}

void PanelInteraction::reportInputRegion()
{
    if (!controls_.setInputRegion)
        return;
    const Box& box = panel_.layout().panel;
    // The layout is in the panel widget's coordinates, the region in the window's. A box at (4, 2)
    // in a widget placed at (10, 20) is reported at (14, 22).
    const QPointF origin = panel_.mapTo(panel_.window(), QPointF(box.x, box.y));
    controls_.setInputRegion({toPoint(origin), {box.width, box.height}}, panel_metrics::kCornerRadius);
}

void PanelInteraction::followScreen()
{
    // Dropping the old connections first keeps a repeated show from adding a second pair and a
    // former screen from triggering reports. On the first call they are empty and disconnecting
    // does nothing.
    disconnect(logicalDpi_);
    disconnect(physicalDpi_);
    const QScreen* screen = panel_.screen();
    if (!screen)
        return;
    // The device pixel ratio follows the logical DPI where Qt scales, the platform's ratio elsewhere
    // (devicePixelRatio's own change signal).
    logicalDpi_ = connect(screen, &QScreen::logicalDotsPerInchChanged, this, &PanelInteraction::reportInputRegion);
    physicalDpi_ = connect(screen, &QScreen::physicalDotsPerInchChanged, this, &PanelInteraction::reportInputRegion);
}

bool PanelInteraction::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &panel_)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* press = static_cast<QMouseEvent*>(event);
        gesture_.press(toPointerButton(press->button()), toPoint(press->position()), onPanel(press->position()));
        break;
    }
    case QEvent::MouseMove: {
        const auto* move = static_cast<QMouseEvent*>(event);
        // The gesture is asked first, so its state advances even when no drag function is set.
        if (gesture_.move(toPoint(move->position())) && controls_.startDragging)
            controls_.startDragging();
        break;
    }
    case QEvent::MouseButtonRelease:
        gesture_.release(toPointerButton(static_cast<QMouseEvent*>(event)->button()));
        break;
    case QEvent::ContextMenu: {
        const auto* request = static_cast<QContextMenuEvent*>(event);
        // A request outside the outline is passed on to the widget unhandled.
        if (!onPanel(request->pos()))
            return false;
        menu_->popup(request->globalPos());
        return true;
    }
    case QEvent::Resize:
    case QEvent::Move:
        reportInputRegion();
        break;
    case QEvent::Show:
    case QEvent::ScreenChangeInternal:
        // The facility counts the region in the window's device pixels.
        followScreen();
        // Reported even if the panel's geometry is unchanged, because the new screen may have
        // another scale.
        reportInputRegion();
        break;
    default:
        break;
    }
    return false;
}

} // namespace pellora
