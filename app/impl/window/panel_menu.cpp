/*
 * Gives the panel its context menu and keeps the window's place. The actions exist from
 * construction on, while the menu around them is built at the first call of menu() and refreshed
 * whenever it is about to show. A click travels through the action's triggered signal to the
 * settings store and to the object that acts on the choice. The interface choice is also held
 * here, because the ticks of the submenu are worked out from it. Saving the place is left to a
 * detached coroutine, so no caller waits for it.
 */
#include "app/impl/window/panel_menu.h"

#include "app/core/logging.h"
#include "app/impl/history/usage_recording.h"
#include "app/impl/sampling/interface_selection.h"
#include "app/impl/settings/autostart.h"
#include "app/impl/settings/settings_store.h"
#include "app/impl/window/overlay_window.h"
#include "app/impl/window/quit_action.h"
#include "toolkit/uncaught_errors.h"
#include "toolkit/window_facility.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QWidget>

#include <algorithm>
#include <exception>

namespace pellora {
namespace {

// A window that cannot tell its place is reported and leaves the remembered one as it was.
QCoro::Task<> saveTopLeft(std::shared_ptr<toolkit::WindowFacility> window,
                          std::shared_ptr<SettingsStore> settings)
{
    // Both shared pointers are taken by value, so the coroutine's frame keeps the window and the
    // settings alive across the wait, even if the menu has gone by then.
    QPointF at;
    try {
        at = co_await window->topLeft();
    } catch (const std::exception& error) {
        qCWarning(lcWindow, "the window position is unknown: %s", error.what());
        co_return;
    }
    settings->setLastPosition(at);
}

// Hands its argument back, so an action can be made and set up within a member initialiser or a
// connect call.
QAction* checkable(QAction* action)
{
    action->setCheckable(true);
    return action;
}

} // namespace

PanelMenu::PanelMenu(QWidget& panel, std::shared_ptr<toolkit::WindowFacility> window,
                     std::shared_ptr<SettingsStore> settings, std::shared_ptr<InterfaceSelection> interfaces,
                     std::function<void()> quit, std::shared_ptr<history::UsageRecording> history,
                     std::function<void()> openHistory)
    : QObject(&panel), panel_(panel), window_(std::move(window)), settings_(std::move(settings)),
      interfaces_(std::move(interfaces)), history_(std::move(history)), openHistory_(std::move(openHistory)),
      startAtLogin_(checkable(new QAction(tr("Start at login"), this))),
      rememberPosition_(checkable(new QAction(tr("Remember position"), this))),
      keepHistory_(checkable(new QAction(tr("Keep usage history"), this))),
      usageHistory_(new QAction(tr("Usage history…"), this))
{
    if (settings_)
        choice_ = settings_->values().interfaces;
    quit_ = addQuitAction(panel, [this, quit = std::move(quit)] {
        rememberPosition();
        quit();
    });
    // The click has already flipped the tick. Reading the state back puts the tick right again if
    // the change did not take effect.
    connect(startAtLogin_, &QAction::triggered, this, [this](bool start) {
        setStartsAtLogin(start);
        startAtLogin_->setChecked(startsAtLogin());
    });
    // triggered comes from a user's click and not from setChecked(), so the ticks that refresh()
    // sets do not write the settings again.
    connect(rememberPosition_, &QAction::triggered, this, &PanelMenu::rememberPositionToggled);
    connect(keepHistory_, &QAction::triggered, this, &PanelMenu::keepHistoryToggled);
    connect(usageHistory_, &QAction::triggered, this, [this] { openHistory_(); });
    // Whatever ends the session, the place is kept.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &PanelMenu::rememberPosition);
}

QMenu& PanelMenu::menu()
{
    if (!menu_)
        makeMenu();
    return *menu_;
}

void PanelMenu::makeMenu()
{
    menu_ = new QMenu(&panel_);
    menu_->addAction(startAtLogin_);
    menu_->addAction(rememberPosition_);
    interfacesMenu_ = menu_->addMenu(tr("Counted interfaces"));
    menu_->addAction(keepHistory_);
    menu_->addAction(usageHistory_);
    menu_->addSeparator();
    menu_->addAction(quit_);
    // Windows of their own, which take the palette their window's widgets have only when asked to:
    // the root gives its content and menus the brightness the panel shows.
    menu_->setAttribute(Qt::WA_WindowPropagation);
    interfacesMenu_->setAttribute(Qt::WA_WindowPropagation);
    connect(menu_, &QMenu::aboutToShow, this, &PanelMenu::refresh);
    connect(interfacesMenu_, &QMenu::aboutToShow, this, &PanelMenu::refreshInterfaces);
    // aboutToShow comes only on opening, so this gives a caller of menu() the right ticks before
    // that.
    refresh();
}

void PanelMenu::refresh()
{
    startAtLogin_->setChecked(startsAtLogin());
    // Disabling guards the slot as well: rememberPositionToggled() uses settings_ without a check,
    // and canRemember() is false without it.
    rememberPosition_->setEnabled(canRemember());
    rememberPosition_->setChecked(settings_ && settings_->values().rememberPosition);
    interfacesMenu_->setEnabled(interfaces_ != nullptr);
    // keepHistoryToggled() uses both pointers unchecked, so both must be there before the action
    // can be clicked.
    keepHistory_->setEnabled(settings_ && history_);
    keepHistory_->setChecked(history_ && history_->kept());
    // Calling an empty std::function throws, so the action is disabled without one.
    usageHistory_->setEnabled(static_cast<bool>(openHistory_));
    refreshInterfaces();
}

void PanelMenu::refreshInterfaces()
{
    // Deletes the old items along with their connections, as the submenu owns them.
    interfacesMenu_->clear();
    // Has to stay the first item: updateInterfaceTicks() knows it by index 0, not by its data.
    connect(checkable(interfacesMenu_->addAction(tr("Automatic"))), &QAction::triggered, this,
            [this] { choose({}); });
    if (interfaces_) {
        for (const std::string& name : interfaces_->seenInterfaces()) {
            const QString text = QString::fromStdString(name);
            // A literal '&', not a mnemonic.
            QAction* item =
                checkable(interfacesMenu_->addAction(QString(text).replace(u'&', QStringLiteral("&&"))));
            // Matched by its bytes: the text may have lost some to replacement characters.
            item->setData(QByteArray::fromStdString(name));
            connect(item, &QAction::triggered, this,
                    [this, name] { choose(toggledInterface(ownSet(), name)); });
        }
    }
    updateInterfaceTicks();
}

// If the rule counts eth0 and wlan0 now, the result is a set of these two names. The user's own
// set comes back unchanged.
InterfaceChoice PanelMenu::ownSet() const
{
    // Leaving the rule starts from what it counts now, so the other ticks stay as they are.
    return choice_.automatic() && interfaces_ ? InterfaceChoice{interfaces_->countedInterfaces()} : choice_;
}

void PanelMenu::updateInterfaceTicks()
{
    const QList<QAction*> items = interfacesMenu_->actions();
    // Under the rule, "Automatic" and the interfaces it counts are ticked together.
    const std::vector<std::string> ticked = ownSet().names;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const std::string name = items[i]->data().toByteArray().toStdString();
        items[i]->setChecked(i == 0 ? choice_.automatic()
                                    : std::find(ticked.begin(), ticked.end(), name) != ticked.end());
    }
}

void PanelMenu::choose(const InterfaceChoice& choice)
{
    choice_ = choice;
    // Comes before the ticks are updated, since under the rule ownSet() asks interfaces_ what it
    // counts.
    if (interfaces_)
        interfaces_->choose(choice);
    if (settings_)
        settings_->setInterfaces(choice);
    // Not rebuilt: the item that chose is still delivering its signal.
    updateInterfaceTicks();
}

void PanelMenu::rememberPositionToggled(bool remember)
{
    settings_->setRememberPosition(remember);
    // Remembered from now on: a restart without a drag comes back here too.
    rememberPosition();
}

void PanelMenu::keepHistoryToggled(bool keep)
{
    settings_->setKeepHistory(keep);
    history_->setKept(keep);
}

bool PanelMenu::canRemember() const
{
    return settings_ && window_ && platformPlacesWindows();
}

void PanelMenu::rememberPosition() const
{
    // The setting is read afresh, so unticking "Remember position", which also calls this, ends
    // here without a save.
    if (canRemember() && settings_->values().rememberPosition)
        toolkit::runDetached(saveTopLeft(window_, settings_));
}

} // namespace pellora
