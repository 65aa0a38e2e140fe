/*
 * Stands in for the window and the displays, so that a test can check which window calls were
 * made, in what order and with what values. The window calls pass through record, which logs a
 * text for the call and then fails it if the test listed that same text. Setters store their
 * argument before recording, so the value changes even when the call fails. The display fake just
 * returns its public fields, which a test may change between calls.
 */
#pragma once

#include "toolkit/display_service.h"
#include "toolkit/window_facility.h"

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace pellora::testing {

// Records every facility call in order; a call named in failing throws after being recorded.
class FakeWindowFacility final : public toolkit::WindowFacility
{
public:
    std::vector<std::string> calls;
    // Entries must match the recorded text in full, arguments included: "setSize(420x90)" fails
    // that call, "setSize" fails nothing.
    std::set<std::string> failing;
    // Set to true when the facility is destroyed.
    bool* destroyed = nullptr;
    QSizeF currentSize{800, 600};
    QPointF position;
    QPointF dragPressedAt;
    QRectF inputRegion;
    double inputCornerRadius = 0;

    ~FakeWindowFacility() override
    {
        if (destroyed)
            *destroyed = true;
    }

    QCoro::Task<> initialize() override { return record("initialize"); }
    QCoro::Task<> waitUntilNativeWindowReady() override { return record("waitUntilNativeWindowReady"); }
    QCoro::Task<> setTitleBarHidden(bool buttons) override
    {
        return record(buttons ? "setTitleBarHidden(buttons)" : "setTitleBarHidden");
    }
    QCoro::Task<> normalise() override { return record("normalise"); }
    QCoro::Task<QSizeF> size() override
    {
        // Awaited first, so a listed failure reaches the caller in place of a size.
        co_await record("size");
        co_return currentSize;
    }
    QCoro::Task<> setSize(QSizeF size) override
    {
        currentSize = size;
        // The text drops fractions while currentSize keeps them: 420.6 by 90 is recorded as
        // "setSize(420x90)".
        return record("setSize(" + std::to_string(int(size.width())) + "x" +
                      std::to_string(int(size.height())) + ")");
    }
    QCoro::Task<QPointF> topLeft() override
    {
        co_await record("topLeft");
        co_return position;
    }
    QCoro::Task<> setPosition(QPointF topLeft) override
    {
        position = topLeft;
        return record("setPosition");
    }
    QCoro::Task<> setAlwaysOnTop(bool onTop) override
    {
        return record(onTop ? "setAlwaysOnTop" : "notOnTop");
    }
    QCoro::Task<> setBackgroundColour(std::uint32_t argb) override
    {
        // The colour is written in decimal: 0xFF000000 is recorded as
        // "setBackgroundColour(4278190080)".
        return record("setBackgroundColour(" + std::to_string(argb) + ")");
    }
    QCoro::Task<> setSkipTaskbar(bool skip) override
    {
        return record(skip ? "setSkipTaskbar" : "showInTaskbar");
    }
    QCoro::Task<> show() override { return record("show"); }
    QCoro::Task<> focus() override { return record("focus"); }
    QCoro::Task<> setFrameless() override { return record("setFrameless"); }
    QCoro::Task<> setHasShadow(bool shadow) override
    {
        return record(shadow ? "shadowOn" : "setHasShadow(false)");
    }
    QCoro::Task<> startDragging(QPointF pressedAt) override
    {
        dragPressedAt = pressedAt;
        return record("startDragging");
    }
    QCoro::Task<> setInputRegion(QRectF area, double cornerRadius) override
    {
        inputRegion = area;
        inputCornerRadius = cornerRadius;
        return record("setInputRegion");
    }

private:
    // Being a coroutine, this keeps the exception in the returned task, so a failing call returns
    // normally and throws where its task is awaited.
    QCoro::Task<> record(std::string call)
    {
        calls.push_back(call);
        if (failing.contains(call))
            throw std::runtime_error(call + " failed");
        co_return;
    }
};

// Two side-by-side displays with the pointer on the second.
class FakeDisplayService final : public toolkit::DisplayService
{
public:
    toolkit::Display primary{"first", {1920, 1080}, QPointF(0, 0), QSizeF(1920, 1040), 1};
    // Starts at x 1920, where the first display ends, so the pointer at x 2000 lies 80 inside it.
    toolkit::Display second{"second", {1280, 1024}, QPointF(1920, 0), QSizeF(1280, 1024), 1};
    QPointF pointer{2000, 500};
    // False once the second display is switched off.
    bool secondConnected = true;

    QCoro::Task<toolkit::Display> primaryDisplay() override { co_return primary; }
    QCoro::Task<std::vector<toolkit::Display>> allDisplays() override
    {
        // The pointer is not moved, so by default it then lies outside the one display still
        // listed.
        if (!secondConnected)
            co_return std::vector<toolkit::Display>{primary};
        co_return std::vector<toolkit::Display>{primary, second};
    }
    QCoro::Task<QPointF> cursorScreenPoint() override { co_return pointer; }
};

} // namespace pellora::testing
