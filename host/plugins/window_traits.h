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

// The Qt window flags that carry traits. Where toolWindowSkipsTaskbar is false, skipping the
// taskbar is left to the platform's own window state.
Qt::WindowFlags windowFlagsFor(const WindowTraits& traits, bool toolWindowSkipsTaskbar);

} // namespace pellora::host
