#pragma once

#include <QCoro/QCoroTask>
#include <QPointF>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

namespace toolkit {
class WindowFacility;
}

namespace pellora {

class InterfaceSelection;
class SettingsStore;

// What the desktop panel asks of its surroundings: the window it sits in, and the settings and
// interface choice its menu changes. An empty function or pointer offers nothing.
struct WindowControls
{
    // Hands the pointer drag under way to the windowing system; pressedAt is where its button went
    // down, in window coordinates.
    std::function<void(QPointF pressedAt)> startDragging = {};
    // Only this rounded rectangle, in window coordinates, takes pointer input.
    std::function<void(QRectF area, double cornerRadius)> setInputRegion = {};
    // The window's top-left corner; nullopt when the window cannot tell.
    std::function<QCoro::Task<std::optional<QPointF>>()> topLeft = {};
    std::shared_ptr<SettingsStore> settings = {};
    // Unset for sources that give one total for all adapters.
    std::shared_ptr<InterfaceSelection> interfaces = {};
};

// Controls that drive facility without awaiting it: a failure is reported and otherwise ignored.
WindowControls windowControlsFor(std::shared_ptr<toolkit::WindowFacility> facility);

} // namespace pellora
