/*
 * Eases a value towards its target, computed on demand from the time passed in.
 */
#include "app/meter/implicit_animation.h"

#include "app/meter/ease_out_cubic.h"

namespace pellora {

void ImplicitAnimation::retarget(double target, std::int64_t nowMs)
{
    if (target == target_)
        return;
    // Taken before target_ and startedAtMs_ change, so a retarget midway goes on without a jump.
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

} // namespace pellora
