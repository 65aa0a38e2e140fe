/*
 * Picks one frame time that serves the first due step and those close behind it.
 */
#include "app/core/meter/frame_time.h"

#include <algorithm>

namespace pellora {

std::optional<std::int64_t> nextFrameTime(std::span<const std::int64_t> stepsMs, std::int64_t nowMs)
{
    if (stepsMs.empty())
        return std::nullopt;
    const std::int64_t first = std::max(nowMs + kMinFrameIntervalMs, std::ranges::min(stepsMs));
    // At 100 with steps 110, 119 and 125, first is 116 and the frame waits for 119; 125 is past
    // the limit of 120.
    std::int64_t frame = first;
    for (const std::int64_t step : stepsMs) {
        if (step <= first + kFrameMergeMs)
            frame = std::max(frame, step);
    }
    return frame;
}

} // namespace pellora
