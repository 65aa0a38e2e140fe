#pragma once

#include "toolkit/window_facility.h"

#include <QPointer>
#include <QWidget>

namespace toolkit {
class PluginRegistrar;
}

namespace pellora::host {

// The window facility over the Qt top-level window that holds the view.
class WindowManagementPlugin final : public toolkit::WindowFacility
{
public:
    static constexpr const char* kClassName = "WindowManagementPlugin";

    static void registerWithRegistrar(toolkit::PluginRegistrar& registrar);

    explicit WindowManagementPlugin(QWidget& window);

    QCoro::Task<> ensureInitialized() override;
    QCoro::Task<> waitUntilNativeWindowReady() override;
    QCoro::Task<> setTitleBarHidden(bool windowButtonsVisible) override;
    QCoro::Task<> normalise() override;
    QCoro::Task<toolkit::Size> size() override;
    QCoro::Task<> setSize(toolkit::Size size) override;
    QCoro::Task<> setPosition(toolkit::Point topLeft) override;
    QCoro::Task<> setAlwaysOnTop(bool onTop) override;
    QCoro::Task<> setBackgroundColour(std::uint32_t argb) override;
    QCoro::Task<> setSkipTaskbar(bool skip) override;
    QCoro::Task<> show() override;
    QCoro::Task<> focus() override;
    QCoro::Task<> setFrameless() override;
    QCoro::Task<> setHasShadow(bool hasShadow) override;
    QCoro::Task<> startDragging() override;

private:
    QWidget& window() const;
    // Changing flags re-creates the native window on some platforms: a shown window is shown again.
    void changeFlags(Qt::WindowFlags set, Qt::WindowFlags clear);

    QPointer<QWidget> window_;
};

} // namespace pellora::host
