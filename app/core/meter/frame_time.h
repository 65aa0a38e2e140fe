#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace pellora {

// Frames come no closer together than a 60 Hz display shows them.
inline constexpr std::int64_t kMinFrameIntervalMs = 16;
// Steps this close after the first due one wait for the later one and share its frame.
inline constexpr std::int64_t kFrameMergeMs = 4;

// When the next frame is due, given the times at which animated parts next change a pixel: the
// first of them, no sooner than the minimum interval after nowMs, and late enough for every step
// that falls within kFrameMergeMs after that to show in the same frame. Nullopt without steps.
std::optional<std::int64_t> nextFrameTime(std::span<const std::int64_t> stepsMs, std::int64_t nowMs);

} // namespace pellora
