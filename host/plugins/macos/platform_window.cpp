#include "host/plugins/platform_window.h"

#include <QWidget>
#include <QWindow>

namespace pellora::host::platform_window {

void prepare(QWidget& window)
{
    // A tool window hides while its application is inactive; the overlay must stay visible.
    window.setAttribute(Qt::WA_MacAlwaysShowToolWindow);
}

void applyState(QWindow&, const WindowTraits&)
{
    // Qt::NoDropShadowWindowHint already turns the native shadow off; LSUIElement in the
    // bundle's Info.plist keeps the application out of the Dock.
}

void setShape(QWindow&, const QRectF&, double)
{
    // The window server passes clicks on fully transparent pixels of a non-opaque window through.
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
