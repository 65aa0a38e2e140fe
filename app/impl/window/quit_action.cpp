/*
 * Builds the quit action with its shortcuts and ties it to a widget, which owns it.
 */
#include "app/impl/window/quit_action.h"

#include <QAction>
#include <QCoreApplication>
#include <QWidget>

namespace pellora {

QList<QKeySequence> quitShortcuts()
{
    QList<QKeySequence> shortcuts = QKeySequence::keyBindings(QKeySequence::Quit);
    if (shortcuts.isEmpty())
        shortcuts.append(QKeySequence(Qt::CTRL | Qt::Key_Q));
    return shortcuts;
}

QAction* addQuitAction(QWidget& widget, std::function<void()> quit)
{
    auto* action = new QAction(QCoreApplication::translate("pellora::PanelMenu", "Quit"), &widget);
    action->setShortcuts(quitShortcuts());
    action->setShortcutContext(Qt::WindowShortcut);
    action->setMenuRole(QAction::QuitRole);
    QObject::connect(action, &QAction::triggered, &widget, [quit = std::move(quit)] { quit(); });
    // Being the action's parent is not enough: its shortcuts work only once the action is added to
    // a widget.
    widget.addAction(action);
    return action;
}

} // namespace pellora
