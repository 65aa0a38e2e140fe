#include "host/plugins/window_management_plugin.h"

#include "host/plugins/platform_window.h"
#include "toolkit/plugin_registry.h"

#include <QEvent>
#include <QPalette>
#include <QScreen>
#include <QWindow>

#include <cmath>
#include <stdexcept>

namespace pellora::host {
namespace {

int rounded(double value)
{
    return static_cast<int>(std::lround(value));
}

} // namespace

void WindowManagementPlugin::registerWithRegistrar(toolkit::PluginRegistrar& registrar)
{
    registrar.publishWindowFacility(std::make_shared<WindowManagementPlugin>(*registrar.view().window()));
}

WindowManagementPlugin::WindowManagementPlugin(QWidget& window) : window_(&window)
{
    window.installEventFilter(this);
    watchScreen();
    platform_window::watchComposition(*this, [this] { applyShape(); });
}

QWidget& WindowManagementPlugin::window() const
{
    if (!window_)
        throw std::runtime_error("the window is gone");
    return *window_;
}

void WindowManagementPlugin::change(bool WindowTraits::*trait, bool value)
{
    traits_.*trait = value;
    applyTraits();
}

void WindowManagementPlugin::applyTraits()
{
    QWidget& target = window();
    const Qt::WindowFlags flags = windowFlagsFor(traits_);
    if (target.windowFlags() != flags) {
        // Not QWidget::setWindowFlags: that hides a shown window and may re-create it, losing its
        // position and window manager state.
        target.overrideWindowFlags(flags);
        if (QWindow* handle = target.windowHandle())
            handle->setFlags(flags);
    }
    applyNativeState();
}

void WindowManagementPlugin::applyNativeState()
{
    QWindow* handle = window().windowHandle();
    if (!handle)
        return;
    platform_window::applyState(*handle, traits_);
    applyShape();
}

void WindowManagementPlugin::applyShape()
{
    QWindow* handle = window_ ? window_->windowHandle() : nullptr;
    if (handle && inputShape_)
        platform_window::setShape(*handle, inputShape_->area, inputShape_->cornerRadius);
}

void WindowManagementPlugin::watchScreen()
{
    // On X11 the native window keeps its device pixels on a screen of another scale, and Qt works out
    // the logical size from them once the screen has changed: the size is set again after that.
    if (QWindow* handle = window_ ? window_->windowHandle() : nullptr)
        connect(handle, &QWindow::screenChanged, this, &WindowManagementPlugin::restoreSize,
                static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection));
}

void WindowManagementPlugin::restoreSize()
{
    if (size_ && window_ && window_->size() != *size_)
        window_->resize(*size_);
}

bool WindowManagementPlugin::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && event->type() == QEvent::WinIdChange) {
        // A re-created native window starts without what Qt's flags do not carry.
        applyNativeState();
        watchScreen();
    }
    return QObject::eventFilter(watched, event);
}

QCoro::Task<> WindowManagementPlugin::initialize()
{
    platform_window::prepare(window());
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
    traits_.titleBarHidden = true;
    traits_.windowButtonsVisible = windowButtonsVisible;
    applyTraits();
    co_return;
}

QCoro::Task<> WindowManagementPlugin::normalise()
{
    QWidget& target = window();
    target.setWindowState(target.windowState() &
                          ~(Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized));
    co_return;
}

QCoro::Task<QSizeF> WindowManagementPlugin::size()
{
    co_return QSizeF(window().size());
}

QCoro::Task<> WindowManagementPlugin::setSize(QSizeF size)
{
    size_ = QSize(rounded(size.width()), rounded(size.height()));
    // Its minimum and maximum too: tiling window managers float a window of one fixed size rather
    // than stretch it over their tiles.
    window().setFixedSize(*size_);
    co_return;
}

QCoro::Task<QPointF> WindowManagementPlugin::topLeft()
{
    co_return QPointF(window().geometry().topLeft());
}

QCoro::Task<> WindowManagementPlugin::setPosition(QPointF topLeft)
{
    // The client area's corner, not the frame's: move() would place the frame there.
    QWidget& target = window();
    target.setGeometry(QRect(QPoint(rounded(topLeft.x()), rounded(topLeft.y())), target.size()));
    co_return;
}

QCoro::Task<> WindowManagementPlugin::setAlwaysOnTop(bool onTop)
{
    change(&WindowTraits::alwaysOnTop, onTop);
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
    change(&WindowTraits::skipTaskbar, skip);
    co_return;
}

QCoro::Task<> WindowManagementPlugin::show()
{
    QWidget& target = window();
    // The window manager reads the state of an unmapped window once, when it maps it.
    applyNativeState();
    if (target.isMinimized())
        target.showNormal();
    else
        target.show();
    // Once mapping is asked for, the window manager may already have read the state: ask it again.
    applyNativeState();
    target.raise();
    target.activateWindow();
    co_return;
}

QCoro::Task<> WindowManagementPlugin::focus()
{
    QWidget& target = window();
    target.activateWindow();
    target.setFocus(Qt::ActiveWindowFocusReason);
    co_return;
}

QCoro::Task<> WindowManagementPlugin::setFrameless()
{
    change(&WindowTraits::frameless, true);
    co_return;
}

QCoro::Task<> WindowManagementPlugin::setHasShadow(bool hasShadow)
{
    change(&WindowTraits::shadow, hasShadow);
    co_return;
}

QCoro::Task<> WindowManagementPlugin::startDragging(QPointF pressedAt)
{
    QWindow* handle = window().windowHandle();
    if (!handle || !platform_window::startMove(*handle, pressedAt))
        throw std::runtime_error("the windowing system refused to move the window");
    co_return;
}

QCoro::Task<> WindowManagementPlugin::setInputRegion(QRectF area, double cornerRadius)
{
    inputShape_ = InputShape{area, cornerRadius};
    if (QWindow* handle = window().windowHandle())
        platform_window::setShape(*handle, area, cornerRadius);
    co_return;
}

} // namespace pellora::host
