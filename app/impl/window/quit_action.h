#pragma once

#include <QKeySequence>
#include <QList>

#include <functional>

class QAction;
class QWidget;

namespace pellora {

// The platform's quit shortcuts, or Ctrl+Q where it has none.
QList<QKeySequence> quitShortcuts();

// A "Quit" action that calls quit, with the quit shortcuts live while widget's window has focus.
QAction* addQuitAction(QWidget& widget, std::function<void()> quit);

} // namespace pellora
