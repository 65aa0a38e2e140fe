/*
 * Wraps a window facility in plain callbacks. Dragging and the input region run detached, while
 * the top-left corner is returned as a task to await. Each callback shares ownership of the
 * facility, which therefore lives as long as any of them.
 */
#include "app/window/window_controls.h"

#include "toolkit/uncaught_errors.h"
#include "toolkit/window_facility.h"

#include <cstdio>
#include <exception>

namespace pellora {
namespace {

// Taking the pointer by value keeps the facility alive in the coroutine's frame while it is
// suspended, even if the controls are gone.
QCoro::Task<std::optional<QPointF>> topLeftOf(std::shared_ptr<toolkit::WindowFacility> facility)
{
    try {
        co_return co_await facility->topLeft();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pellora: the window position is unknown: %s\n", error.what());
        co_return std::nullopt;
    }
}

} // namespace

WindowControls windowControlsFor(std::shared_ptr<toolkit::WindowFacility> facility)
{
    return {[facility](QPointF pressedAt) { toolkit::runDetached(facility->startDragging(pressedAt)); },
            [facility](QRectF area, double cornerRadius) {
                toolkit::runDetached(facility->setInputRegion(area, cornerRadius));
            },
            [facility] { return topLeftOf(facility); }};
}

} // namespace pellora
