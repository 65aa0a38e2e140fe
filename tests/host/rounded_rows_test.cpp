#include "host/plugins/rounded_rows.h"

#include <QPainterPath>
#include <gtest/gtest.h>

#include <tuple>

namespace pellora::host {
namespace {

// An area in logical pixels, its corner radius and a device pixel ratio.
using RowsCase = std::tuple<QRectF, double, double>;

class RoundedRectRows : public ::testing::TestWithParam<RowsCase>
{
};

// Every device pixel near the area lies in exactly one row when its centre lies inside the rounded
// rectangle, as a painter path of the same rectangle in device pixels tells, and in none otherwise.
TEST_P(RoundedRectRows, HoldExactlyThePixelsWhoseCentresLieInside)
{
    const auto [area, radius, ratio] = GetParam();
    const std::vector<QRect> rows = roundedRectRows(area, radius, ratio);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(area.topLeft() * ratio, area.size() * ratio), radius * ratio,
                           radius * ratio);
    const QRect near = outline.boundingRect().toAlignedRect().adjusted(-2, -2, 2, 2);
    int inside = 0;
    for (int y = near.top(); y <= near.bottom(); ++y) {
        for (int x = near.left(); x <= near.right(); ++x) {
            const bool expected = outline.contains(QPointF(x + 0.5, y + 0.5));
            const auto holding =
                std::count_if(rows.begin(), rows.end(), [&](const QRect& row) { return row.contains(x, y); });
            ASSERT_EQ(holding, expected ? 1 : 0) << "pixel " << x << "," << y;
            inside += expected ? 1 : 0;
        }
    }
    EXPECT_GT(inside, 0);
    // Rows of equal spans are one rectangle: a straight middle, a few rows at each corner.
    EXPECT_LE(rows.size(), static_cast<std::size_t>(2 * radius * ratio + 1));
}

INSTANTIATE_TEST_SUITE_P(Areas, RoundedRectRows,
                         ::testing::Values(RowsCase{QRectF(0, 0, 276.3, 34), 12, 1},
                                           RowsCase{QRectF(0, 0, 276.3, 34), 12, 1.25},
                                           RowsCase{QRectF(3.7, 1.3, 251.55, 34.4), 12, 1.5},
                                           RowsCase{QRectF(0, 0, 276.3, 34), 12, 2},
                                           // Smaller than its corners: they become elliptic.
                                           RowsCase{QRectF(10, 5, 30.2, 17.9), 12, 1},
                                           RowsCase{QRectF(0, 0, 100, 30), 0, 1}));

} // namespace
} // namespace pellora::host
