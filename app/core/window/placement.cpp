#include "app/core/window/placement.h"

#include <algorithm>

namespace pellora {

bool fitsOnADisplay(QRectF area, const std::vector<toolkit::Display>& displays)
{
    // Compared edge by edge rather than by QRectF::contains, which holds no rectangle of zero size.
    return std::any_of(displays.begin(), displays.end(), [&](const toolkit::Display& display) {
        const QPointF origin = display.visiblePosition.value_or(QPointF(0, 0));
        const QSizeF visible = display.visibleSize.value_or(display.size);
        return origin.x() <= area.x() && origin.y() <= area.y() &&
               area.x() + area.width() <= origin.x() + visible.width() &&
               area.y() + area.height() <= origin.y() + visible.height();
    });
}

} // namespace pellora
