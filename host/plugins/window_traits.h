#pragma once

#include <Qt>

namespace pellora::host {

// What the overlay asked of its window, kept so every change re-derives the whole set of flags.
struct WindowTraits
{
    bool titleBarHidden = false;
    bool windowButtonsVisible = true;
    bool frameless = false;
    bool alwaysOnTop = false;
    bool skipTaskbar = false;
    bool shadow = true;

    friend bool operator==(const WindowTraits&, const WindowTraits&) = default;
};

// The Qt window flags that carry traits. A window kept out of the taskbar is a tool window: that
// keeps it out of the taskbar or Dock where the platform has no state of its own for it, and on X11
// makes it a utility window, which tiling window managers float.
Qt::WindowFlags windowFlagsFor(const WindowTraits& traits);

} // namespace pellora::host
