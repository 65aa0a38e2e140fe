#pragma once

#include "app/sampling/interface_choice.h"
#include "app/window/window_controls.h"

#include <QObject>

#include <functional>

class QAction;
class QMenu;
class QPoint;
class QWidget;

namespace pellora {

// The panel's menu, in this order: "Start at login", "Remember position", the "Counted interfaces"
// submenu, a separator and "Quit". Each tick is read afresh when the menu opens: the autostart
// entry's presence, the settings, and what the counter source counts. The menu's widgets are made
// when it is first asked for; until then only its actions exist, the quit shortcut among them.
class PanelMenu final : public QObject
{
    Q_OBJECT

public:
    // Lives as long as panel; quit runs after the window position is saved, when it is remembered.
    PanelMenu(QWidget& panel, WindowControls controls, std::function<void()> quit);

    QMenu& menu();
    QAction& quitAction() const { return *quit_; }
    QMenu& interfacesMenu();

    // Whether this platform and these controls can keep the window's place at all.
    bool canRemember() const;
    // Saves the window's top-left corner if the position is to be remembered.
    void rememberPosition() const;

private:
    void makeMenu();
    void refresh();
    // Rebuilds the submenu from the interfaces the source sees.
    void refreshInterfaces();
    // The interfaces ticked: those counted under the rule, else the user's own set.
    InterfaceChoice ownSet() const;
    void updateInterfaceTicks();
    void rememberPositionToggled(bool remember);
    void choose(const InterfaceChoice& choice);

    QWidget& panel_;
    WindowControls controls_;
    InterfaceChoice choice_;
    QMenu* menu_ = nullptr;
    QAction* startAtLogin_;
    QAction* rememberPosition_;
    QMenu* interfaces_ = nullptr;
    QAction* quit_;
};

} // namespace pellora
