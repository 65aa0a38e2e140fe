/*
 * Computes an eased value from its start, target and start time whenever asked, so no timer has to
 * advance it. timeReaching runs the same curve backwards.
 */
#include "app/core/meter/implicit_animation.h"

#include "app/core/meter/ease_out_cubic.h"

#include <cmath>

namespace pellora {

void ImplicitAnimation::retarget(double target, std::int64_t nowMs)
{
    if (target == target_)
        return;
    // Must come before the fields below change, since valueAt reads them.
    from_ = valueAt(nowMs);
    target_ = target;
    startedAtMs_ = nowMs;
    running_ = true;
}

double ImplicitAnimation::valueAt(std::int64_t nowMs) const
{
    if (!running_ || nowMs >= startedAtMs_ + durationMs_)
        return target_;
    const double x = static_cast<double>(nowMs - startedAtMs_) / static_cast<double>(durationMs_);
    return from_ + (target_ - from_) * easeOutCubic(x);
}

std::optional<std::int64_t> ImplicitAnimation::timeReaching(double value) const
{
    if (!running_ || from_ == target_)
        return std::nullopt;
    const double progress = (value - from_) / (target_ - from_);
    // The negated test also turns away NaN.
    if (!(progress >= 0) || progress > 1)
        return std::nullopt;
    const double x = easeOutCubicInverse(progress);
    // Rounded up, as the millisecond before would still fall short of the value.
    return startedAtMs_ + static_cast<std::int64_t>(std::ceil(x * static_cast<double>(durationMs_)));
}

} // namespace pellora
