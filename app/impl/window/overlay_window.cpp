/*
 * Prepares the overlay's native window step by step, places it on a display and shows it. Each
 * step is a coroutine call awaited before the next, so an exception in one skips those after it. A
 * remembered place is tried first, and centring is the fallback.
 */
#include "app/impl/window/overlay_window.h"

#include "app/core/window/centring.h"
#include "app/core/window/placement.h"
#include "toolkit/display_service.h"
#include "toolkit/engine.h"
#include "toolkit/window_facility.h"

#include <QGuiApplication>

namespace pellora {

bool platformPlacesWindows(QStringView platformName)
{
    // The prefix match covers variants such as "wayland-egl".
    return !platformName.startsWith(QLatin1String("wayland"));
}

bool platformPlacesWindows()
{
    return platformPlacesWindows(QGuiApplication::platformName());
}

// options and ready are taken by value, so the coroutine keeps its own copies while suspended;
// facility and displays are references and must outlive it.
QCoro::Task<> prepareToShow(toolkit::WindowFacility& facility, toolkit::DisplayService& displays,
                            OverlayWindowOptions options, ReadyCallback ready)
{
    co_await facility.waitUntilNativeWindowReady();
    co_await facility.setTitleBarHidden(options.windowButtonsVisible);
    co_await facility.normalise();
    co_await facility.setSize({options.width, options.height});
    // Comes after setSize because centring reads the window's size back. With centre false the
    // remembered place is ignored too.
    if (options.centre && options.remembered)
        co_await placeWindow(facility, displays, *options.remembered);
    else if (options.centre)
        co_await centreWindow(facility, displays);
    co_await facility.setAlwaysOnTop(options.alwaysOnTop);
    co_await facility.setBackgroundColour(options.backgroundColour);
    co_await facility.setSkipTaskbar(options.skipTaskbar);
    if (ready)
        toolkit::Engine::runDetachedFromEntry(ready());
}

QCoro::Task<> placeWindow(toolkit::WindowFacility& facility, toolkit::DisplayService& displays,
                          RememberedPlace place)
{
    // The window's transparent rest may hang over an edge: only the panel is seen.
    const std::vector<toolkit::Display> all = co_await displays.allDisplays();
    // Tests the widest panel, not the current one: left at x = 1700 and 300 wide at most, it would
    // reach 2000 and not fit a lone display 1920 wide.
    if (fitsOnADisplay(QRectF(place.topLeft, place.widestPanel), all))
        co_await facility.setPosition(place.topLeft);
    else
        co_await centreWindow(facility, displays);
}

QCoro::Task<> centreWindow(toolkit::WindowFacility& facility, toolkit::DisplayService& displays)
{
    const QSizeF windowSize = co_await facility.size();
    const toolkit::Display primary = co_await displays.primaryDisplay();
    const std::vector<toolkit::Display> all = co_await displays.allDisplays();
    const QPointF pointer = co_await displays.cursorScreenPoint();
    co_await facility.setPosition(centredPosition(windowSize, displayUnderPointer(all, primary, pointer)));
}

// Holding the shared pointer by value keeps the facility alive across the awaits.
QCoro::Task<> showOverlay(std::shared_ptr<toolkit::WindowFacility> facility)
{
    co_await facility->show();
    co_await facility->focus();
    co_await facility->setFrameless();
    co_await facility->setHasShadow(false);
}

} // namespace pellora
