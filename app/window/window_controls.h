#pragma once

#include "toolkit/display.h"

#include <functional>
#include <memory>

namespace toolkit {
class WindowFacility;
}

namespace pellora {

// What the meter asks of the window it sits in. An empty function does nothing.
struct WindowControls
{
    // Hands the pointer drag under way to the windowing system.
    std::function<void()> startDragging;
    // Only this rounded rectangle, in window coordinates, takes pointer input.
    std::function<void(toolkit::Rect area, double cornerRadius)> setInputRegion;
};

// Controls that drive facility without awaiting it: a failure is reported and otherwise ignored.
WindowControls windowControlsFor(std::shared_ptr<toolkit::WindowFacility> facility);

} // namespace pellora
