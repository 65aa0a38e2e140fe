#pragma once

#include "app/core/sampling/interface_choice.h"

#include <QObject>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QPoint;
class QWidget;

namespace toolkit {
class WindowFacility;
}

namespace pellora {

namespace history {
class UsageRecording;
}

class InterfaceSelection;
class SettingsStore;

// The panel's menu, in this order: "Start at login", "Remember position", the "Counted interfaces"
// submenu, "Keep usage history", "Usage history…", a separator and "Quit". Each tick is read afresh when the
// menu opens: the autostart entry's presence, the settings, and what the counter source counts. The menu's
// widgets are made when it is first asked for; until then only its actions exist, the quit shortcut among
// them.
class PanelMenu final : public QObject
{
    Q_OBJECT

public:
    // Lives as long as panel; quit runs after the window position is saved, when it is remembered.
    // Without a window or settings nothing is remembered; without interfaces (a source that gives
    // one total for all adapters) the interface choice is disabled; without settings or history
    // the usage history cannot be kept; without openHistory its window cannot be opened.
    PanelMenu(QWidget& panel, std::shared_ptr<toolkit::WindowFacility> window,
              std::shared_ptr<SettingsStore> settings, std::shared_ptr<InterfaceSelection> interfaces,
              std::function<void()> quit, std::shared_ptr<history::UsageRecording> history = nullptr,
              std::function<void()> openHistory = {});

    QMenu& menu();
    QAction& quitAction() const { return *quit_; }
    QAction& keepHistoryAction() const { return *keepHistory_; }
    QAction& usageHistoryAction() const { return *usageHistory_; }

    // Whether this platform, the window and the settings can keep the window's place at all.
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
    void keepHistoryToggled(bool keep);
    void choose(const InterfaceChoice& choice);

    QWidget& panel_;
    std::shared_ptr<toolkit::WindowFacility> window_;
    std::shared_ptr<SettingsStore> settings_;
    std::shared_ptr<InterfaceSelection> interfaces_;
    std::shared_ptr<history::UsageRecording> history_;
    std::function<void()> openHistory_;
    InterfaceChoice choice_;
    QMenu* menu_ = nullptr;
    QAction* startAtLogin_;
    QAction* rememberPosition_;
    QMenu* interfacesMenu_ = nullptr;
    QAction* keepHistory_;
    QAction* usageHistory_;
    QAction* quit_;
};

} // namespace pellora
