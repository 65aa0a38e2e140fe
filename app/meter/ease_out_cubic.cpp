#include "app/meter/ease_out_cubic.h"

#include <algorithm>
#include <cmath>

namespace pellora {
namespace {

constexpr double kX1 = 0.215;
constexpr double kY1 = 0.61;
constexpr double kX2 = 0.355;
constexpr double kY2 = 1.0;

// One coordinate of the Bezier with end points 0 and 1 at parameter t.
double bezier(double p1, double p2, double t)
{
    const double u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

} // namespace

double easeOutCubic(double x)
{
    if (!(x > 0))
        return 0;
    if (x >= 1)
        return 1;
    // x(t) is strictly increasing on [0, 1] for these control points, so bisection always converges.
    double low = 0;
    double high = 1;
    double t = x;
    for (int i = 0; i < 60 && high - low > 1e-12; ++i) {
        t = (low + high) / 2;
        if (bezier(kX1, kX2, t) < x)
            low = t;
        else
            high = t;
    }
    return std::clamp(bezier(kY1, kY2, (low + high) / 2), 0.0, 1.0);
}

} // namespace pellora
