#pragma once

#include "toolkit/display.h"

#include <QRectF>

#include <vector>

namespace pellora {

// Whether area lies wholly inside the visible area of one of displays (the visible origin and size,
// or the full size at (0, 0) where the display reports none): what lies under a panel or dock is
// not seen.
bool fitsOnADisplay(QRectF area, const std::vector<toolkit::Display>& displays);

} // namespace pellora
