#pragma once

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>

namespace toolkit {
class DisplayService;
class WindowFacility;
struct Size;
} // namespace toolkit

namespace pellora {

// The overlay's window options: constants, with no configuration anywhere.
struct OverlayWindowOptions
{
    double width = 420;
    double height = 90;
    bool centre = true;
    bool alwaysOnTop = true;
    std::uint32_t backgroundColour = 0x00000000;
    bool skipTaskbar = true;
    bool windowButtonsVisible = true;
};

using ReadyCallback = std::function<QCoro::Task<>()>;

// Waits for the native window, applies every option in order, each awaited, then starts ready
// without awaiting it, as a part of the running entry: a failure in it while the window is not yet
// visible ends start-up as a failing option would.
QCoro::Task<> prepareToShow(toolkit::WindowFacility& facility, toolkit::DisplayService& displays,
                            OverlayWindowOptions options, ReadyCallback ready);

// Moves the window to the centre of the display under the pointer.
QCoro::Task<> centreWindow(toolkit::WindowFacility& facility, toolkit::DisplayService& displays);

// Shows, focuses, unframes and unshadows the window, each awaited; a failure skips the rest.
QCoro::Task<> showOverlay(std::shared_ptr<toolkit::WindowFacility> facility);

} // namespace pellora
