#pragma once

#include <QString>

#include <string>

namespace pellora::history {

// The id of the running boot (Linux: a UUID that changes at every boot), which tells UsageRecorder
// whether saved counters belong to this boot. Empty where the file cannot be read: every start then
// counts as after a reboot.
std::string readBootId(const QString& path = QStringLiteral("/proc/sys/kernel/random/boot_id"));

} // namespace pellora::history
