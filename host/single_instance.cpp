#include "host/single_instance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

namespace pellora::host {
namespace {

constexpr int kAnswerTimeoutMs = 2000;
constexpr int kAnswerPollMs = 10;

} // namespace

SingleInstance::SingleInstance(const QString& directory, QObject* parent)
    : QObject(parent), requests_(QDir(directory).filePath(QStringLiteral("pellora.requests"))),
      showRequest_(QDir(requests_).filePath(QStringLiteral("show"))),
      lock_(QDir(directory).filePath(QStringLiteral("pellora.lock")))
{
    // Only a holder that has died makes the lock stale, never its age: pellora runs for days.
    lock_.setStaleLockTime(0);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &SingleInstance::takeShowRequest);
}

bool SingleInstance::acquire()
{
    if (!lock_.tryLock()) {
        // A directory that cannot hold the lock leaves pellora unguarded rather than unable to start.
        return lock_.error() != QLockFile::LockFailedError;
    }
    // Whoever held the lock before is gone: a request it left unanswered is stale.
    QFile::remove(showRequest_);
    // The folder holds nothing but requests, so the watch wakes pellora for nothing else.
    if (QDir().mkpath(requests_))
        watcher_.addPath(requests_);
    return true;
}

bool SingleInstance::askRunningToShow() const
{
    QFile request(showRequest_);
    if (!request.open(QIODevice::WriteOnly))
        return false;
    request.close();
    for (const QDeadlineTimer answer(kAnswerTimeoutMs); !answer.hasExpired();
         QThread::msleep(kAnswerPollMs)) {
        if (!QFile::exists(showRequest_))
            return true;
    }
    // Not taken in time: the running instance must not show itself long after this start has ended.
    QFile::remove(showRequest_);
    return false;
}

void SingleInstance::takeShowRequest()
{
    if (QFile::remove(showRequest_))
        emit showRequested();
}

QString SingleInstance::sessionDirectory()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return runtime.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) : runtime;
}

} // namespace pellora::host
