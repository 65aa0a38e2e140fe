#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace pellora {

struct CapturedOutput
{
    std::string standardOutput;
    std::string standardError;
};

struct CaptureLimits
{
    std::chrono::milliseconds timeout{10'000};
    std::size_t outputLimit = 256 * 1024; // per stream
};

// Starts program directly (no shell) with arguments, the caller's environment and working
// directory, and its stdin closed once it runs; collects both output streams apart and waits for
// it to exit without blocking the event loop. The exit status is not looked at. Yields nullopt
// when it fails to start, outlives limits.timeout or writes more than limits.outputLimit to a
// stream; a child still running then is killed and reaped.
QCoro::Task<std::optional<CapturedOutput>> captureProcessOutput(QString program, QStringList arguments,
                                                                CaptureLimits limits);

} // namespace pellora
