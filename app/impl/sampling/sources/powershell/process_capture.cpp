#include "app/impl/sampling/sources/powershell/process_capture.h"

#include "app/impl/sampling/sources/powershell/process_keeper.h"

#include <QProcess>
#include <QTimer>

#include <coroutine>
#include <memory>
#include <utility>

namespace pellora {

namespace {

// Suspends until the process is NotRunning (QProcess reaps the child before it gets there) or
// the timeout has passed. Written here rather than with QCoro's helpers: its waitForStarted()
// listens only for started() and so sleeps out the whole timeout when exec fails, and its signal
// awaiters bind the QPrivateSignal argument of QProcess's signals through a null pointer.
class ProcessEnd final
{
public:
    ProcessEnd(QProcess& process, std::chrono::milliseconds timeout)
        : process_(&process), timeout_(timeout), waiter_(std::make_unique<Waiter>())
    {
    }

    bool await_ready() const { return process_->state() == QProcess::NotRunning; }

    void await_suspend(std::coroutine_handle<> awaiting)
    {
        Waiter* waiter = waiter_.get();
        waiter->awaiting = awaiting;
        // Queued, with the timer as context: the coroutine may destroy the process once resumed,
        // so it must not resume inside QProcess's own signal emission, and calls still queued when
        // this awaiter is gone are dropped with the timer.
        QObject::connect(
            process_, &QProcess::stateChanged, &waiter->timer,
            [waiter](QProcess::ProcessState state) {
                if (state == QProcess::NotRunning)
                    waiter->resume();
            },
            Qt::QueuedConnection);
        QObject::connect(
            &waiter->timer, &QTimer::timeout, &waiter->timer, [waiter] { waiter->resume(); },
            Qt::QueuedConnection);
        waiter->timer.setSingleShot(true);
        waiter->timer.start(timeout_);
    }

    void await_resume() const noexcept {}

private:
    // On the heap, so the awaiter may be moved while the connections point here.
    struct Waiter
    {
        QTimer timer;
        std::coroutine_handle<> awaiting;

        void resume()
        {
            if (!awaiting)
                return;
            timer.stop();
            std::exchange(awaiting, {}).resume();
        }
    };

    QProcess* process_;
    std::chrono::milliseconds timeout_;
    std::unique_ptr<Waiter> waiter_;
};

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

void killChild(QProcess& process)
{
    process.kill();
}

QCoro::Task<std::optional<CapturedOutput>> captureProcessOutput(QString program, QStringList arguments,
                                                                CaptureLimits limits, ProcessKeeper& keeper,
                                                                ProcessStopper stop)
{
    if (keeper.full())
        co_return std::nullopt;

    // Declared before the process: its destructor may still emit the signals that feed these.
    StreamCollector standardOutput(limits.outputLimit);
    StreamCollector standardError(limits.outputLimit);
    bool started = false;

    auto process = std::make_unique<QProcess>();
    QProcess* const child = process.get();
    child->setProcessChannelMode(QProcess::SeparateChannels);
    // A flood is stopped from the event loop: readyRead is also emitted while QProcess drains the
    // pipes of a child it has already reaped, whose PID must not be signalled any more. The queued
    // call may run after this frame is gone (the process handed to the keeper), so it holds copies.
    const auto collect = [child, stop](StreamCollector& stream, const QByteArray& chunk) {
        const bool alreadyOverflowed = stream.overflowed();
        if (!stream.append(chunk) && !alreadyOverflowed)
            QMetaObject::invokeMethod(
                child,
                [child, stop] {
                    if (child->state() != QProcess::NotRunning)
                        stop(*child);
                },
                Qt::QueuedConnection);
    };
    QObject::connect(child, &QProcess::readyReadStandardOutput, child,
                     [&] { collect(standardOutput, child->readAllStandardOutput()); });
    QObject::connect(child, &QProcess::readyReadStandardError, child,
                     [&] { collect(standardError, child->readAllStandardError()); });
    QObject::connect(child, &QProcess::started, child, [&] {
        started = true;
        child->closeWriteChannel();
    });

    child->start(program, arguments);
    co_await ProcessEnd(*child, limits.timeout);
    if (child->state() != QProcess::NotRunning) {
        stop(*child);
        co_await ProcessEnd(*child, limits.reapTimeout);
        if (child->state() != QProcess::NotRunning) {
            // The connections above point into this frame.
            child->disconnect();
            keeper.keep(std::move(process));
        }
        co_return std::nullopt;
    }

    collect(standardOutput, child->readAllStandardOutput());
    collect(standardError, child->readAllStandardError());
    if (!started || standardOutput.overflowed() || standardError.overflowed())
        co_return std::nullopt;
    co_return CapturedOutput{standardOutput.take(), standardError.take()};
}

} // namespace pellora
