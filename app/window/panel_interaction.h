#pragma once

#include "app/sampling/counter_sample.h"
#include "app/window/drag_gesture.h"
#include "app/window/window_controls.h"

#include <QObject>
#include <QRectF>

#include <functional>

class QAction;
class QTimer;
class QMenu;
class QPoint;

namespace pellora {

class MeterView;
class PanelMenu;

// How the desktop panel answers the pointer and keyboard: dragging it moves the window (and the
// place is remembered once the window stands still, if asked), a right click or the menu key opens
// its menu, the quit shortcut works while the window has focus, hovering shows its details, and
// only the panel's rounded rectangle takes pointer input, kept in step with its size, its place in
// the window and the scale of the screen the window is on.
class PanelInteraction final : public QObject
{
    Q_OBJECT

public:
    // sinceStart gives the bytes moved since the meter started, for the details.
    PanelInteraction(MeterView& panel, WindowControls controls, std::function<void()> quit,
                     std::function<CounterSample()> sinceStart = {});

    QAction& quitAction() const;
    QMenu& menu() const;
    PanelMenu& panelMenu() const { return *menu_; }
    // What hovering the panel tells, such as "Counting eth0 — since start ↓ 1.2 GB ↑ 80.4 MB".
    QString details() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool onPanel(const QPointF& at) const;
    void reportInputRegion();
    // Reports the region only if the panel lies elsewhere in the window than when last reported.
    void reportInputRegionIfMoved();
    // The panel's rectangle in window coordinates.
    QRectF inputArea() const;
    // Reports the region again whenever the scale of the panel's current screen changes.
    void followScreen();
    void openMenuFromKeyboard();
    void startDrag();

    MeterView& panel_;
    WindowControls controls_;
    std::function<CounterSample()> sinceStart_;
    DragGesture gesture_;
    // Runs out once the window has stood still for a moment after moving: the drag has ended. The
    // window system keeps the pointer during its move, so no release tells.
    QTimer* settled_;
    PanelMenu* menu_;
    QMetaObject::Connection logicalDpi_;
    QMetaObject::Connection physicalDpi_;
    QRectF reportedArea_;
};

} // namespace pellora
