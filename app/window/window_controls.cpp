#include "app/window/window_controls.h"

#include "toolkit/uncaught_errors.h"
#include "toolkit/window_facility.h"

namespace pellora {

WindowControls windowControlsFor(std::shared_ptr<toolkit::WindowFacility> facility)
{
    return {[facility] { toolkit::runDetached(facility->startDragging()); },
            [facility](toolkit::Rect area, double cornerRadius) {
                toolkit::runDetached(facility->setInputRegion(area, cornerRadius));
            }};
}

} // namespace pellora
