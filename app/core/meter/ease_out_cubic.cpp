#include "app/core/meter/ease_out_cubic.h"

#include <algorithm>
#include <cmath>

namespace pellora {
namespace {

constexpr double kX1 = 0.215;
constexpr double kY1 = 0.61;
constexpr double kX2 = 0.355;
constexpr double kY2 = 1.0;
constexpr double kTolerance = 1e-12;

// One coordinate of the Bezier with end points 0 and 1 at parameter t.
double bezier(double p1, double p2, double t)
{
    const double u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

double bezierSlope(double p1, double p2, double t)
{
    const double u = 1 - t;
    return 3 * u * u * p1 + 6 * u * t * (p2 - p1) + 3 * t * t * (1 - p2);
}

// The parameter at which one coordinate, rising monotonically for these control points, equals value.
// Newton's method converges in a few steps; bisection takes over where the slope gives no footing.
double solve(double p1, double p2, double value)
{
    double t = value;
    for (int i = 0; i < 8; ++i) {
        const double error = bezier(p1, p2, t) - value;
        if (std::abs(error) < kTolerance)
            return t;
        const double slope = bezierSlope(p1, p2, t);
        if (std::abs(slope) < 1e-6)
            break;
        t = std::clamp(t - error / slope, 0.0, 1.0);
    }
    double low = 0;
    double high = 1;
    while (high - low > kTolerance) {
        t = (low + high) / 2;
        (bezier(p1, p2, t) < value ? low : high) = t;
    }
    return (low + high) / 2;
}

} // namespace

double easeOutCubic(double x)
{
    if (!(x > 0))
        return 0;
    if (x >= 1)
        return 1;
    return std::clamp(bezier(kY1, kY2, solve(kX1, kX2, x)), 0.0, 1.0);
}

double easeOutCubicInverse(double y)
{
    if (!(y > 0))
        return 0;
    if (y >= 1)
        return 1;
    return std::clamp(bezier(kX1, kX2, solve(kY1, kY2, y)), 0.0, 1.0);
}

} // namespace pellora
