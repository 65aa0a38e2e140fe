#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

class QProcess;

namespace pellora {

class ProcessKeeper;

struct CapturedOutput
{
    std::string standardOutput;
    std::string standardError;
};

struct CaptureLimits
{
    std::chrono::milliseconds timeout{10'000};
    std::size_t outputLimit = 256 * 1024;         // per stream
    std::chrono::milliseconds reapTimeout{5'000}; // how long a stopped child is waited for
};

// Tells a running child to stop. Reads kill it; tests stand in for a child that ignores that.
using ProcessStopper = std::function<void(QProcess&)>;

// Sends the child SIGKILL (QProcess::kill).
void killChild(QProcess& process);

// Starts program directly (no shell) with arguments, the caller's environment and working
// directory, and its stdin closed once it runs; collects both output streams apart and waits for
// it to exit without blocking the event loop. The exit status is not looked at. Yields nullopt
// when it fails to start, outlives limits.timeout or writes more than limits.outputLimit to a
// stream; a child still running then is stopped and waited for up to limits.reapTimeout, and one
// that outlives that wait is handed to keeper, to be reaped later. While keeper is full no child
// is started and the capture yields nullopt at once. keeper must outlive the task.
QCoro::Task<std::optional<CapturedOutput>> captureProcessOutput(QString program, QStringList arguments,
                                                                CaptureLimits limits, ProcessKeeper& keeper,
                                                                ProcessStopper stop = killChild);

} // namespace pellora
