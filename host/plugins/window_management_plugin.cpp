#include "host/plugins/window_management_plugin.h"

#include "toolkit/plugin_registry.h"

#include <QPalette>
#include <QWindow>

#include <cmath>
#include <stdexcept>

namespace pellora::host {

void WindowManagementPlugin::registerWithRegistrar(toolkit::PluginRegistrar& registrar)
{
    registrar.publishWindowFacility(std::make_shared<WindowManagementPlugin>(*registrar.view().window()));
}

WindowManagementPlugin::WindowManagementPlugin(QWidget& window) : window_(&window) {}

QWidget& WindowManagementPlugin::window() const
{
    if (!window_)
        throw std::runtime_error("the window is gone");
    return *window_;
}

void WindowManagementPlugin::changeFlags(Qt::WindowFlags set, Qt::WindowFlags clear)
{
    QWidget& target = window();
    const Qt::WindowFlags flags = (target.windowFlags() | set) & ~clear;
    if (flags == target.windowFlags())
        return;
    const bool wasVisible = target.isVisible();
    target.setWindowFlags(flags);
    if (wasVisible)
        target.show();
}

QCoro::Task<> WindowManagementPlugin::ensureInitialized()
{
    window();
    co_return;
}

QCoro::Task<> WindowManagementPlugin::waitUntilNativeWindowReady()
{
    window().winId();
    if (!window().windowHandle())
        throw std::runtime_error("the native window could not be created");
    co_return;
}

QCoro::Task<> WindowManagementPlugin::setTitleBarHidden(bool windowButtonsVisible)
{
    Qt::WindowFlags buttons = Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
    if (windowButtonsVisible)
        changeFlags(Qt::CustomizeWindowHint | buttons, Qt::WindowTitleHint);
    else
        changeFlags(Qt::CustomizeWindowHint, Qt::WindowTitleHint | buttons);
    co_return;
}

QCoro::Task<> WindowManagementPlugin::normalise()
{
    QWidget& target = window();
    target.setWindowState(target.windowState() & ~(Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized));
    co_return;
}

QCoro::Task<toolkit::Size> WindowManagementPlugin::size()
{
    const QSize current = window().size();
    co_return toolkit::Size{static_cast<double>(current.width()), static_cast<double>(current.height())};
}

QCoro::Task<> WindowManagementPlugin::setSize(toolkit::Size size)
{
    window().resize(static_cast<int>(std::lround(size.width)), static_cast<int>(std::lround(size.height)));
    co_return;
}

QCoro::Task<> WindowManagementPlugin::setPosition(toolkit::Point topLeft)
{
    window().move(static_cast<int>(std::lround(topLeft.x)), static_cast<int>(std::lround(topLeft.y)));
    co_return;
}

QCoro::Task<> WindowManagementPlugin::setAlwaysOnTop(bool onTop)
{
    if (onTop)
        changeFlags(Qt::WindowStaysOnTopHint, {});
    else
        changeFlags({}, Qt::WindowStaysOnTopHint);
    co_return;
}

QCoro::Task<> WindowManagementPlugin::setBackgroundColour(std::uint32_t argb)
{
    QWidget& target = window();
    const QColor colour = QColor::fromRgba(argb);
    QPalette palette = target.palette();
    palette.setColor(QPalette::Window, colour);
    target.setPalette(palette);
    // A fully transparent window paints no background at all.
    target.setAutoFillBackground(colour.alpha() != 0);
    co_return;
}

QCoro::Task<> WindowManagementPlugin::setSkipTaskbar(bool skip)
{
    if (skip)
        changeFlags(Qt::Tool, {});
    else
        changeFlags({}, Qt::Tool);
    co_return;
}

QCoro::Task<> WindowManagementPlugin::show()
{
    QWidget& target = window();
    if (target.isMinimized())
        target.showNormal();
    else
        target.show();
    target.raise();
    target.activateWindow();
    co_return;
}

QCoro::Task<> WindowManagementPlugin::focus()
{
    window().activateWindow();
    window().setFocus(Qt::ActiveWindowFocusReason);
    co_return;
}

QCoro::Task<> WindowManagementPlugin::setFrameless()
{
    changeFlags(Qt::FramelessWindowHint, {});
    co_return;
}

QCoro::Task<> WindowManagementPlugin::setHasShadow(bool hasShadow)
{
    if (hasShadow)
        changeFlags({}, Qt::NoDropShadowWindowHint);
    else
        changeFlags(Qt::NoDropShadowWindowHint, {});
    co_return;
}

QCoro::Task<> WindowManagementPlugin::startDragging()
{
    QWindow* handle = window().windowHandle();
    if (!handle || !handle->startSystemMove())
        throw std::runtime_error("the windowing system refused to move the window");
    co_return;
}

} // namespace pellora::host
