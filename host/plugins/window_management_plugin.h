#pragma once

#include "host/plugins/window_traits.h"
#include "toolkit/window_facility.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <optional>

namespace toolkit {
class PluginRegistrar;
}

namespace pellora::host {

// The window facility over the Qt top-level window that holds the view. Window traits go straight
// to the native window, so changing one never hides, re-creates or moves a shown window.
class WindowManagementPlugin final : public QObject, public toolkit::WindowFacility
{
    Q_OBJECT

public:
    static constexpr const char* kClassName = "WindowManagementPlugin";

    static void registerWithRegistrar(toolkit::PluginRegistrar& registrar);

    explicit WindowManagementPlugin(QWidget& window);

    QCoro::Task<> initialize() override;
    QCoro::Task<> waitUntilNativeWindowReady() override;
    QCoro::Task<> setTitleBarHidden(bool windowButtonsVisible) override;
    QCoro::Task<> normalise() override;
    QCoro::Task<QSizeF> size() override;
    QCoro::Task<> setSize(QSizeF size) override;
    QCoro::Task<QPointF> topLeft() override;
    QCoro::Task<> setPosition(QPointF topLeft) override;
    QCoro::Task<> setAlwaysOnTop(bool onTop) override;
    QCoro::Task<> setBackgroundColour(std::uint32_t argb) override;
    QCoro::Task<> setSkipTaskbar(bool skip) override;
    QCoro::Task<> show() override;
    QCoro::Task<> focus() override;
    QCoro::Task<> setFrameless() override;
    QCoro::Task<> setHasShadow(bool hasShadow) override;
    QCoro::Task<> startDragging(QPointF pressedAt) override;
    QCoro::Task<> setInputRegion(QRectF area, double cornerRadius) override;

    const WindowTraits& traits() const { return traits_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window() const;
    void change(bool WindowTraits::*trait, bool value);
    void applyTraits();
    // What Qt's flags leave out: the platform's window state and the window's shape.
    void applyNativeState();
    // The input region, and where windows are not composed the window's outline, from inputShape_.
    void applyShape();
    // Has the window's native handle, once there is one, restore the size when its screen changes.
    void watchScreen();
    // Gives the window back the size it was last given, if something else changed it.
    void restoreSize();

    QPointer<QWidget> window_;
    WindowTraits traits_;
    // The input region last asked for: a rounded rectangle in logical window coordinates.
    struct InputShape
    {
        QRectF area;
        double cornerRadius = 0;
    };
    std::optional<InputShape> inputShape_;
    std::optional<QSize> size_;
};

} // namespace pellora::host
