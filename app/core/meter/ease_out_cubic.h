#pragma once

namespace pellora {

// The ease-out cubic timing curve: the cubic Bezier from (0, 0) to (1, 1) with control points
// (0.215, 0.61) and (0.355, 1.0), solved for x. Returns the progress y for x in [0, 1].
double easeOutCubic(double x);

// The x at which the curve reaches progress y in [0, 1].
double easeOutCubicInverse(double y);

} // namespace pellora
