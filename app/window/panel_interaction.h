#pragma once

#include "app/window/drag_gesture.h"
#include "app/window/window_controls.h"

#include <QObject>

#include <functional>

class QAction;
class QMenu;
class QPoint;

namespace pellora {

class MeterView;

// How the desktop panel answers the pointer and keyboard: dragging it moves the window, a right
// click opens a menu with Quit, the quit shortcut works while the window has focus, and only the
// panel's rounded rectangle takes pointer input, kept in step with its size, its place in the window
// and the scale of the screen the window is on.
class PanelInteraction final : public QObject
{
    Q_OBJECT

public:
    PanelInteraction(MeterView& panel, WindowControls controls, std::function<void()> quit);

    QAction& quitAction() const { return *quit_; }
    QMenu& menu() const { return *menu_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool onPanel(const QPointF& at) const;
    void reportInputRegion();
    // Reports the region again whenever the scale of the panel's current screen changes.
    void followScreen();

    MeterView& panel_;
    WindowControls controls_;
    DragGesture gesture_;
    QAction* quit_;
    QMenu* menu_;
    QMetaObject::Connection logicalDpi_;
    QMetaObject::Connection physicalDpi_;
};

} // namespace pellora
