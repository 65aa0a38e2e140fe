#include "host/plugins/rounded_rows.h"

#include <algorithm>
#include <cmath>

namespace pellora::host {
namespace {

// The first device pixel whose centre lies at or after x.
int firstCentreFrom(double x)
{
    return static_cast<int>(std::ceil(x - 0.5));
}

} // namespace

std::vector<QRect> roundedRectRows(const QRectF& area, double radius, double devicePixelRatio)
{
    const QRectF device(area.topLeft() * devicePixelRatio, area.size() * devicePixelRatio);
    // As a painter rounds a rectangle: no corner reaches past the middle of a side, so a small
    // rectangle has elliptic corners.
    const double cornerWidth = std::clamp(radius * devicePixelRatio, 0.0, device.width() / 2);
    const double cornerHeight = std::clamp(radius * devicePixelRatio, 0.0, device.height() / 2);
    std::vector<QRect> rows;
    for (int y = firstCentreFrom(device.top()); y < firstCentreFrom(device.bottom()); ++y) {
        const double centre = y + 0.5;
        // How far into a corner the row's centre lies, upwards or downwards, as a share of its height.
        const double intoCorner = cornerHeight > 0
                                      ? std::max({device.top() + cornerHeight - centre,
                                                  centre - (device.bottom() - cornerHeight), 0.0}) /
                                            cornerHeight
                                      : 0;
        const double inset = cornerWidth * (1 - std::sqrt(std::max(0.0, 1 - intoCorner * intoCorner)));
        const int left = firstCentreFrom(device.left() + inset);
        const int right = firstCentreFrom(device.right() - inset);
        if (right <= left)
            continue;
        if (!rows.empty() && rows.back().left() == left && rows.back().right() == right - 1 &&
            rows.back().bottom() == y - 1) {
            rows.back().setBottom(y);
        } else {
            rows.emplace_back(left, y, right - left, 1);
        }
    }
    return rows;
}

} // namespace pellora::host
