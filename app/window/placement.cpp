/*
 * Tells whether an area lies wholly within the visible part of a single display. Touching edges
 * fit, an area straddling two displays does not, and without displays the answer is false.
 */
#include "app/window/placement.h"

#include <algorithm>

namespace pellora {

bool fitsOnADisplay(toolkit::Rect area, const std::vector<toolkit::Display>& displays)
{
    return std::any_of(displays.begin(), displays.end(), [&](const toolkit::Display& display) {
        // A display that gives no visible position counts as starting at (0, 0).
        const toolkit::Point origin = display.visiblePosition.value_or(toolkit::Point{0, 0});
        const toolkit::Size visible = display.visibleSize.value_or(display.size);
        return origin.x <= area.topLeft.x && origin.y <= area.topLeft.y &&
               area.topLeft.x + area.size.width <= origin.x + visible.width &&
               area.topLeft.y + area.size.height <= origin.y + visible.height;
    });
}

} // namespace pellora
