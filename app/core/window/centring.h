#pragma once

#include "toolkit/display.h"

#include <QPointF>
#include <QSizeF>

#include <vector>

namespace pellora {

// The display a window opens on: the first whose rectangle (visible origin, full size, half-open)
// holds the pointer, else the primary. A display without a visible origin counts as at (0, 0).
const toolkit::Display& displayUnderPointer(const std::vector<toolkit::Display>& displays,
                                            const toolkit::Display& primary, QPointF pointer);

// The top-left corner that centres a window of windowSize in display's visible area.
QPointF centredPosition(QSizeF windowSize, const toolkit::Display& display);

} // namespace pellora
