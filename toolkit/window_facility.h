#pragma once

#include <QCoro/QCoroTask>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <cstdint>

namespace toolkit {

// Changes the native window on the program's behalf. Every operation completes on the event loop
// and throws std::runtime_error when the window cannot do what was asked.
class WindowFacility
{
public:
    virtual ~WindowFacility() = default;

    virtual QCoro::Task<> initialize() = 0;
    // Completes once the native window exists.
    virtual QCoro::Task<> waitUntilNativeWindowReady() = 0;

    virtual QCoro::Task<> setTitleBarHidden(bool windowButtonsVisible) = 0;
    // Leaves full screen, unmaximises and restores a minimised window.
    virtual QCoro::Task<> normalise() = 0;
    virtual QCoro::Task<QSizeF> size() = 0;
    virtual QCoro::Task<> setSize(QSizeF size) = 0;
    // The top-left corner of the window's client area, as setPosition takes it.
    virtual QCoro::Task<QPointF> topLeft() = 0;
    virtual QCoro::Task<> setPosition(QPointF topLeft) = 0;
    virtual QCoro::Task<> setAlwaysOnTop(bool onTop) = 0;
    virtual QCoro::Task<> setBackgroundColour(std::uint32_t argb) = 0;
    virtual QCoro::Task<> setSkipTaskbar(bool skip) = 0;

    // Shows the window activated, restoring it first if minimised.
    virtual QCoro::Task<> show() = 0;
    virtual QCoro::Task<> focus() = 0;
    virtual QCoro::Task<> setFrameless() = 0;
    virtual QCoro::Task<> setHasShadow(bool hasShadow) = 0;
    // Hands the ongoing pointer drag to the windowing system. pressedAt is where its button went
    // down, in window coordinates: that point of the window stays under the pointer.
    virtual QCoro::Task<> startDragging(QPointF pressedAt) = 0;
    // Pointer input reaches the window only inside this rounded rectangle, in window coordinates;
    // elsewhere it passes to whatever lies below. Painting is not clipped.
    virtual QCoro::Task<> setInputRegion(QRectF area, double cornerRadius) = 0;
};

} // namespace toolkit
