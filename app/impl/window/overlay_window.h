#pragma once

#include <QCoro/QCoroTask>
#include <QPointF>
#include <QSizeF>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace toolkit {
class DisplayService;
class WindowFacility;
} // namespace toolkit

namespace pellora {

// Where the window was last left, and the panel it holds at its top-left corner at its widest.
struct RememberedPlace
{
    QPointF topLeft;
    QSizeF widestPanel;
};

// The overlay's window options: constants, but for a remembered place.
struct OverlayWindowOptions
{
    double width = 420;
    double height = 90;
    bool centre = true;
    // Used instead of centring when the panel there lies wholly on one connected display.
    std::optional<RememberedPlace> remembered;
    bool alwaysOnTop = true;
    std::uint32_t backgroundColour = 0x00000000;
    bool skipTaskbar = true;
    bool windowButtonsVisible = true;
};

using ReadyCallback = std::function<QCoro::Task<>()>;

// Whether the platform plug-in of that name lets a program place its own windows: none of Qt's
// Wayland ones ("wayland", "wayland-egl", ...) does; under XWayland the plug-in is "xcb".
bool platformPlacesWindows(QStringView platformName);
// The same for the running platform plug-in.
bool platformPlacesWindows();

// Waits for the native window, applies every option in order, each awaited, then starts ready
// without awaiting it, as a part of the running entry: a failure in it while the window is not yet
// visible ends start-up as a failing option would.
QCoro::Task<> prepareToShow(toolkit::WindowFacility& facility, toolkit::DisplayService& displays,
                            OverlayWindowOptions options, ReadyCallback ready);

// Moves the window to the remembered place if its panel lies wholly on a display there, else
// centres it.
QCoro::Task<> placeWindow(toolkit::WindowFacility& facility, toolkit::DisplayService& displays,
                          RememberedPlace place);

// Moves the window to the centre of the display under the pointer.
QCoro::Task<> centreWindow(toolkit::WindowFacility& facility, toolkit::DisplayService& displays);

// Shows, focuses, unframes and unshadows the window, each awaited; a failure skips the rest.
QCoro::Task<> showOverlay(std::shared_ptr<toolkit::WindowFacility> facility);

} // namespace pellora
