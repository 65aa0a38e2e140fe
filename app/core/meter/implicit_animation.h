#pragma once

#include <cstdint>
#include <optional>

namespace pellora {

// A value that eases toward its target on the ease-out cubic curve. Handing it the target it is
// already heading for changes nothing; a new target restarts from the present value and takes the
// full duration.
class ImplicitAnimation
{
public:
    ImplicitAnimation(double initialValue, std::int64_t durationMs)
        : from_(initialValue), target_(initialValue), durationMs_(durationMs)
    {
    }

    void retarget(double target, std::int64_t nowMs);
    double valueAt(std::int64_t nowMs) const;
    bool isRunningAt(std::int64_t nowMs) const { return running_ && nowMs < startedAtMs_ + durationMs_; }
    double target() const { return target_; }
    // The first whole millisecond at which the value has reached value on its way to the target, or
    // nullopt if it never will in this run.
    std::optional<std::int64_t> timeReaching(double value) const;

private:
    double from_;
    double target_;
    std::int64_t durationMs_;
    std::int64_t startedAtMs_ = 0;
    bool running_ = false;
};

} // namespace pellora
