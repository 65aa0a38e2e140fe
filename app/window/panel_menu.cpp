#include "app/window/panel_menu.h"

#include "app/sampling/interface_selection.h"
#include "app/settings/autostart.h"
#include "app/settings/settings_store.h"
#include "app/window/overlay_window.h"
#include "app/window/quit_action.h"
#include "toolkit/uncaught_errors.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QWidget>

#include <algorithm>

namespace pellora {
namespace {

QCoro::Task<> saveTopLeft(std::function<QCoro::Task<std::optional<QPointF>>()> topLeft,
                          std::shared_ptr<SettingsStore> settings)
{
    const std::optional<QPointF> at = co_await topLeft();
    if (at)
        settings->setLastPosition(*at);
}

QAction* checkable(QAction* action)
{
    action->setCheckable(true);
    return action;
}

} // namespace

PanelMenu::PanelMenu(QWidget& panel, WindowControls controls, std::function<void()> quit)
    : QObject(&panel), panel_(panel), controls_(std::move(controls)),
      startAtLogin_(checkable(new QAction(tr("Start at login"), this))),
      rememberPosition_(checkable(new QAction(tr("Remember position"), this)))
{
    if (controls_.settings)
        choice_ = controls_.settings->values().interfaces;
    quit_ = addQuitAction(panel, [this, quit = std::move(quit)] {
        rememberPosition();
        quit();
    });
    connect(startAtLogin_, &QAction::triggered, this, [this](bool start) {
        setStartsAtLogin(start);
        startAtLogin_->setChecked(startsAtLogin());
    });
    connect(rememberPosition_, &QAction::triggered, this, &PanelMenu::rememberPositionToggled);
    // Whatever ends the session, the place is kept.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &PanelMenu::rememberPosition);
}

QMenu& PanelMenu::menu()
{
    if (!menu_)
        makeMenu();
    return *menu_;
}

QMenu& PanelMenu::interfacesMenu()
{
    menu();
    return *interfaces_;
}

void PanelMenu::makeMenu()
{
    menu_ = new QMenu(&panel_);
    menu_->addAction(startAtLogin_);
    menu_->addAction(rememberPosition_);
    interfaces_ = menu_->addMenu(tr("Counted interfaces"));
    menu_->addSeparator();
    menu_->addAction(quit_);
    // Windows of their own, which take the palette their window's widgets have only when asked to:
    // the root gives its content and menus the brightness the panel shows.
    menu_->setAttribute(Qt::WA_WindowPropagation);
    interfaces_->setAttribute(Qt::WA_WindowPropagation);
    connect(menu_, &QMenu::aboutToShow, this, &PanelMenu::refresh);
    connect(interfaces_, &QMenu::aboutToShow, this, &PanelMenu::refreshInterfaces);
    refresh();
}

void PanelMenu::refresh()
{
    startAtLogin_->setChecked(startsAtLogin());
    rememberPosition_->setEnabled(canRemember());
    rememberPosition_->setChecked(controls_.settings && controls_.settings->values().rememberPosition);
    interfaces_->setEnabled(controls_.interfaces != nullptr);
    refreshInterfaces();
}

void PanelMenu::refreshInterfaces()
{
    interfaces_->clear();
    connect(checkable(interfaces_->addAction(tr("Automatic"))), &QAction::triggered, this,
            [this] { choose({}); });
    if (controls_.interfaces) {
        for (const std::string& name : controls_.interfaces->seenInterfaces()) {
            const QString text = QString::fromStdString(name);
            // A literal '&', not a mnemonic.
            QAction* item =
                checkable(interfaces_->addAction(QString(text).replace(u'&', QStringLiteral("&&"))));
            // Matched by its bytes: the text may have lost some to replacement characters.
            item->setData(QByteArray::fromStdString(name));
            connect(item, &QAction::triggered, this,
                    [this, name] { choose(toggledInterface(ownSet(), name)); });
        }
    }
    updateInterfaceTicks();
}

InterfaceChoice PanelMenu::ownSet() const
{
    // Leaving the rule starts from what it counts now, so the other ticks stay as they are.
    return choice_.automatic() && controls_.interfaces
               ? InterfaceChoice{controls_.interfaces->countedInterfaces()}
               : choice_;
}

void PanelMenu::updateInterfaceTicks()
{
    const QList<QAction*> items = interfaces_->actions();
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
    if (controls_.interfaces)
        controls_.interfaces->choose(choice);
    if (controls_.settings)
        controls_.settings->setInterfaces(choice);
    // Not rebuilt: the item that chose is still delivering its signal.
    updateInterfaceTicks();
}

void PanelMenu::rememberPositionToggled(bool remember)
{
    controls_.settings->setRememberPosition(remember);
    // Remembered from now on: a restart without a drag comes back here too.
    rememberPosition();
}

bool PanelMenu::canRemember() const
{
    return controls_.settings && controls_.topLeft && platformPlacesWindows();
}

void PanelMenu::rememberPosition() const
{
    if (canRemember() && controls_.settings->values().rememberPosition)
        toolkit::runDetached(saveTopLeft(controls_.topLeft, controls_.settings));
}

} // namespace pellora
