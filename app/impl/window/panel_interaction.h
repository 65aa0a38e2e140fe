#pragma once

#include "app/core/window/drag_gesture.h"
#include "app/parsers/counter_sample.h"

#include <QObject>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QPoint;
class QTimer;
class QWindow;

namespace toolkit {
class WindowFacility;
}

namespace pellora {

namespace history {
class UsageRecording;
}

class InterfaceSelection;
class MeterView;
class PanelMenu;
class SettingsStore;

// How the desktop panel answers the pointer and keyboard: dragging it moves the window (and the
// place is remembered once the window stands still, if asked), a right click or the menu key opens
// its menu, the quit shortcut works while the window has focus, hovering shows its details, and
// only the panel's rounded rectangle takes pointer input, kept in step with its size, its place in
// the window and the scale of the screen the window is on.
class PanelInteraction final : public QObject
{
    Q_OBJECT

public:
    // The panel drives the window without awaiting it: a failure is reported and otherwise ignored;
    // without a window nothing is dragged and no input region is set. settings and interfaces are
    // what the menu changes (see PanelMenu); sinceStart gives the bytes moved since the meter
    // started, for the details; history is the usage history the menu keeps or not, whose today
    // (and billing cycle, with a data limit) the details add while it is kept; openHistory opens the
    // usage history window.
    PanelInteraction(MeterView& panel, std::shared_ptr<toolkit::WindowFacility> window,
                     std::shared_ptr<SettingsStore> settings, std::shared_ptr<InterfaceSelection> interfaces,
                     std::function<void()> quit, std::function<CounterSample()> sinceStart = {},
                     std::shared_ptr<history::UsageRecording> history = nullptr,
                     std::function<void()> openHistory = {});

    QAction& quitAction() const;
    QMenu& menu() const;
    // What hovering the panel tells, such as "Counting eth0 — since start ↓ 1.2 GB ↑ 80.4 MB", with
    // " — today ↓ 3.1 GB ↑ 200 MB" while the usage history is kept, and " — this cycle 41.2 GB of
    // 50.0 GB" when a data limit is set too.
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
    // Follows the screen of the window the panel is shown in, once it has a native window.
    void followWindow();
    // Reports the region again whenever the scale of the panel's current screen changes.
    void followScreen();
    // Follows the new screen and reports the region again, in its device pixels.
    void onScreenChanged();
    void openMenuFromKeyboard();
    void startDrag();

    MeterView& panel_;
    std::shared_ptr<toolkit::WindowFacility> window_;
    std::shared_ptr<InterfaceSelection> interfaces_;
    std::function<CounterSample()> sinceStart_;
    std::shared_ptr<history::UsageRecording> history_;
    DragGesture gesture_;
    // Runs out once the window has stood still for a moment after moving: the drag has ended. The
    // window system keeps the pointer during its move, so no release tells.
    QTimer* settled_;
    PanelMenu* menu_;
    QPointer<QWindow> followed_;
    QMetaObject::Connection screenChange_;
    QMetaObject::Connection logicalDpi_;
    QMetaObject::Connection physicalDpi_;
    QRectF reportedArea_;
};

} // namespace pellora
