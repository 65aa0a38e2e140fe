#include "app/sampling/sources/process_capture.h"

#include <QCoro/QCoroSignal>
#include <QDeadlineTimer>
#include <QProcess>

#include <algorithm>

namespace pellora {

namespace {

constexpr std::chrono::milliseconds kReapTimeout{5'000};

std::chrono::milliseconds remaining(const QDeadlineTimer& deadline)
{
    return std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 0));
}

// Waits, without blocking, until the process has left the Starting and Running states or the
// deadline passes. QProcess is NotRunning only once it has reaped the child.
QCoro::Task<> waitUntilNotRunning(QProcess& process, QDeadlineTimer deadline)
{
    // State is checked before each wait: a change queued for an earlier wait is not seen again.
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired())
        co_await qCoro(&process, &QProcess::stateChanged, remaining(deadline));
}

// Appends a chunk to a stream unless that would take it past the limit.
class StreamCollector final
{
  public:
    explicit StreamCollector(std::size_t limit) : limit_(limit) {}

    // False once the stream has overflowed; later chunks are dropped.
    bool append(const QByteArray& chunk)
    {
        if (overflowed_)
            return false;
        const auto size = static_cast<std::size_t>(chunk.size());
        if (size > limit_ - text_.size()) {
            overflowed_ = true;
            return false;
        }
        text_.append(chunk.constData(), size);
        return true;
    }

    bool overflowed() const { return overflowed_; }
    std::string take() { return std::move(text_); }

  private:
    std::size_t limit_;
    std::string text_;
    bool overflowed_ = false;
};

} // namespace

QCoro::Task<std::optional<CapturedOutput>> captureProcessOutput(QString program, QStringList arguments,
                                                                CaptureLimits limits)
{
    // Declared before the process: its destructor may still emit the signals that feed these.
    StreamCollector standardOutput(limits.outputLimit);
    StreamCollector standardError(limits.outputLimit);
    bool started = false;

    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // A flood is stopped from the event loop: readyRead is also emitted while QProcess drains the
    // pipes of a child it has already reaped, whose PID must not be signalled any more.
    const auto collect = [&process](StreamCollector& stream, const QByteArray& chunk) {
        const bool alreadyOverflowed = stream.overflowed();
        if (!stream.append(chunk) && !alreadyOverflowed)
            QMetaObject::invokeMethod(
                &process,
                [&process] {
                    if (process.state() != QProcess::NotRunning)
                        process.kill();
                },
                Qt::QueuedConnection);
    };
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &process,
                     [&] { collect(standardOutput, process.readAllStandardOutput()); });
    QObject::connect(&process, &QProcess::readyReadStandardError, &process,
                     [&] { collect(standardError, process.readAllStandardError()); });
    QObject::connect(&process, &QProcess::started, &process, [&] {
        started = true;
        process.closeWriteChannel();
    });

    process.start(program, arguments);
    co_await waitUntilNotRunning(process, QDeadlineTimer(limits.timeout));
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        co_await waitUntilNotRunning(process, QDeadlineTimer(kReapTimeout));
        co_return std::nullopt;
    }

    collect(standardOutput, process.readAllStandardOutput());
    collect(standardError, process.readAllStandardError());
    if (!started || standardOutput.overflowed() || standardError.overflowed())
        co_return std::nullopt;
    co_return CapturedOutput{standardOutput.take(), standardError.take()};
}

} // namespace pellora
