#include "app/core/window/centring.h"

namespace pellora {
namespace {

QPointF visibleOrigin(const toolkit::Display& display)
{
    return display.visiblePosition.value_or(QPointF(0, 0));
}

// Half-open, unlike QRectF::contains: a pointer on the right or bottom edge is on the next display.
bool contains(const toolkit::Display& display, QPointF pointer)
{
    const QPointF origin = visibleOrigin(display);
    return origin.x() <= pointer.x() && pointer.x() < origin.x() + display.size.width() &&
           origin.y() <= pointer.y() && pointer.y() < origin.y() + display.size.height();
}

} // namespace

const toolkit::Display& displayUnderPointer(const std::vector<toolkit::Display>& displays,
                                            const toolkit::Display& primary, QPointF pointer)
{
    for (const auto& display : displays) {
        if (contains(display, pointer))
            return display;
    }
    return primary;
}

QPointF centredPosition(QSizeF windowSize, const toolkit::Display& display)
{
    const QPointF origin = visibleOrigin(display);
    const QSizeF area = display.visibleSize.value_or(display.size);
    // Kept in this order of operations: x centres on the area's middle, y offsets from its top.
    const double x = (origin.x() + area.width() / 2) - windowSize.width() / 2;
    const double y = origin.y() + (area.height() / 2 - windowSize.height() / 2);
    return {x, y};
}

} // namespace pellora
