#pragma once

namespace pellora {

// The method channel on which the App opens its usage history window when the host asks with
// kOpenUsageHistory (pellora --history, given to this start or to a later one).
inline constexpr const char* kUsageHistoryChannelName = "io.pellora.pellora/usage_history";
inline constexpr const char* kOpenUsageHistory = "open";

} // namespace pellora
