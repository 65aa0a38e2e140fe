#include "host/plugins/platform_window.h"

#include <QWidget>
#include <QWindow>

namespace pellora::host::platform_window {

void prepare(QWidget&) {}

void applyState(QWindow&, const WindowTraits&) {}

void setShape(QWindow&, const QRectF&, double)
{
    // Layered translucent windows are hit-tested by their alpha: fully transparent pixels pass
    // clicks through already.
}

void watchComposition(QObject&, std::function<void()>)
{
    // Windows here are always composed.
}

bool startMove(QWindow& window, QPointF)
{
    // The system moves the window from where the pointer is when it takes the drag over.
    return window.startSystemMove();
}

} // namespace pellora::host::platform_window
