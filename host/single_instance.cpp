#include "host/single_instance.h"

#include "host/startup_failure.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pellora::host {
namespace {

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

QString lastError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool exists(const QString& path)
{
    struct stat status = {};
    return ::lstat(native(path).constData(), &status) == 0;
}

// Removes whatever path names without following it: a file, a link, a pipe or an empty folder.
bool removeEntry(const QString& path)
{
    const QByteArray name = native(path);
    return ::unlink(name.constData()) == 0 || (errno == EISDIR && ::rmdir(name.constData()) == 0);
}

// Sleeps in loop until what path names is gone, woken by the watch on its folder, or until the
// deadline; whether it is gone.
bool waitUntilGone(const QString& path, QFileSystemWatcher& folder, QEventLoop& loop, QDeadlineTimer deadline)
{
    if (!exists(path))
        return true;
    const QMetaObject::Connection watching =
        QObject::connect(&folder, &QFileSystemWatcher::directoryChanged, &loop, [&] {
            if (!exists(path))
                loop.quit();
        });
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(std::chrono::milliseconds(deadline.remainingTime()));
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    QObject::disconnect(watching);
    return !exists(path);
}

} // namespace

SingleInstance::SingleInstance(const QString& directory, std::chrono::milliseconds answerWait,
                               QObject* parent)
    : QObject(parent), directory_(directory),
      requests_(QDir(directory).filePath(QStringLiteral("pellora.requests"))), answerWait_(answerWait),
      lock_(QDir(directory).filePath(QStringLiteral("pellora.lock")))
{
    // Only a holder that has died makes the lock stale, never its age: pellora runs for days.
    lock_.setStaleLockTime(0);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &SingleInstance::takeRequests);
}

SingleInstance::Claim SingleInstance::acquire()
{
    if (const auto problem = directoryProblem()) {
        problem_ = *problem;
        return Claim::Refused;
    }
    // Checked before the lock file is opened: a pipe in its place would block the open.
    if (const auto problem = lockProblem()) {
        problem_ = *problem;
        return Claim::Refused;
    }
    // Made before the lock is tried, so that a start that finds the lock taken a moment after
    // another took it finds the folder for its request too.
    if (const auto problem = requestsProblem(true)) {
        problem_ = *problem;
        return Claim::Refused;
    }
    if (!lock_.tryLock()) {
        if (lock_.error() == QLockFile::LockFailedError)
            return Claim::HeldByAnother;
        problem_ = QStringLiteral("the lock %1 cannot be created%2")
                       .arg(lock_.fileName(), lock_.error() == QLockFile::PermissionError
                                                  ? QStringLiteral(": permission denied")
                                                  : QString());
        return Claim::Refused;
    }
    ::chmod(native(lock_.fileName()).constData(), S_IRUSR | S_IWUSR);
    // The folder holds nothing but requests, so the watch wakes pellora for nothing else. Watched
    // before the stale request goes, so that a request made after that is seen; one made since the
    // lock was taken goes with it, and this start is coming to the front anyway.
    watcher_.addPath(requests_);
    // Whoever held the lock before is gone: a request it left unanswered is stale, whatever it is.
    for (const Request request : {Request::Show, Request::UsageHistory}) {
        const QString stale = requestPath(request);
        if (exists(stale) && !removeEntry(stale)) {
            watcher_.removePath(requests_);
            lock_.unlock();
            problem_ = QStringLiteral("the request %1 cannot be removed: %2").arg(stale, lastError());
            return Claim::Refused;
        }
    }
    return Claim::Acquired;
}

bool SingleInstance::askRunningToShow(Request kind)
{
    const QString requestFile = requestPath(kind);
    if (const auto problem = requestsProblem(false)) {
        problem_ = *problem;
        return false;
    }
    // The loop comes first: on a thread that has none, it makes the event dispatcher the watch needs.
    QEventLoop loop;
    // Watched before the request is made, so that its removal cannot pass unseen.
    QFileSystemWatcher requests;
    requests.addPath(requests_);
    const QDeadlineTimer deadline(answerWait_);
    for (;;) {
        // Never opens what is there already: O_EXCL fails on any entry, a pipe or a link included.
        const int request = ::open(native(requestFile).constData(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (request < 0 && errno != EEXIST) {
            problem_ = QStringLiteral("the request %1 cannot be made: %2").arg(requestFile, lastError());
            return false;
        }
        const bool made = request >= 0;
        if (made)
            ::close(request);
        const bool gone = waitUntilGone(requestFile, requests, loop, deadline);
        if (gone && made)
            return true;
        if (!gone) {
            // Not taken in time: the running instance must not show itself long after this start
            // has ended.
            if (made)
                ::unlink(native(requestFile).constData());
            break;
        }
        // Another start's request is gone, taken or withdrawn by it when its own wait ended: only a
        // request of this start's own, taken, is an answer.
    }
    qint64 holder = 0;
    QString host;
    QString application;
    problem_ =
        lock_.getLockInfo(&holder, &host, &application)
            ? QStringLiteral("the lock %1 is held by process %2, which did not answer")
                  .arg(lock_.fileName())
                  .arg(holder)
            : QStringLiteral("the lock %1 is held, but not by a pellora that answers").arg(lock_.fileName());
    return false;
}

std::optional<QString> SingleInstance::directoryProblem() const
{
    const QString name = QStringLiteral("the runtime folder %1").arg(directory_);
    struct stat status = {};
    if (::stat(native(directory_).constData(), &status) != 0)
        return QStringLiteral("%1 cannot be used: %2").arg(name, lastError());
    if (!S_ISDIR(status.st_mode))
        return QStringLiteral("%1 is not a folder").arg(name);
    if (status.st_uid != ::geteuid())
        return QStringLiteral("%1 belongs to another user").arg(name);
    // Anyone who can write there can put a link or a pipe where pellora's files go.
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return QStringLiteral("%1 can be written by other users").arg(name);
    return std::nullopt;
}

std::optional<QString> SingleInstance::requestsProblem(bool create) const
{
    const QString name = QStringLiteral("the request folder %1").arg(requests_);
    const QByteArray path = native(requests_);
    struct stat status = {};
    if (::lstat(path.constData(), &status) != 0) {
        if (errno == ENOENT && create && ::mkdir(path.constData(), S_IRWXU) == 0)
            return std::nullopt;
        return QStringLiteral("%1 cannot be used: %2").arg(name, lastError());
    }
    if (S_ISLNK(status.st_mode))
        return QStringLiteral("%1 is a symbolic link").arg(name);
    if (!S_ISDIR(status.st_mode))
        return QStringLiteral("%1 is not a folder").arg(name);
    if (status.st_uid != ::geteuid())
        return QStringLiteral("%1 belongs to another user").arg(name);
    if (create && (status.st_mode & ~S_IFMT) != S_IRWXU && ::chmod(path.constData(), S_IRWXU) != 0)
        return QStringLiteral("%1 cannot be made private: %2").arg(name, lastError());
    return std::nullopt;
}

std::optional<QString> SingleInstance::lockProblem() const
{
    const QString name = QStringLiteral("the lock %1").arg(lock_.fileName());
    const QByteArray path = native(lock_.fileName());
    struct stat status = {};
    if (::lstat(path.constData(), &status) != 0) {
        if (errno == ENOENT)
            return std::nullopt;
        return QStringLiteral("%1 cannot be used: %2").arg(name, lastError());
    }
    if (S_ISLNK(status.st_mode))
        return QStringLiteral("%1 is a symbolic link").arg(name);
    if (S_ISDIR(status.st_mode))
        return QStringLiteral("%1 is a folder").arg(name);
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("%1 is not a regular file").arg(name);
    if (status.st_uid != ::geteuid())
        return QStringLiteral("%1 belongs to another user").arg(name);
    // A lock that cannot be read cannot name its holder, nor be taken over when the holder has died.
    if (::access(path.constData(), R_OK | W_OK) != 0)
        return QStringLiteral("%1 cannot be read and written").arg(name);
    return std::nullopt;
}

QString SingleInstance::requestPath(Request request) const
{
    return QDir(requests_).filePath(request == Request::Show ? QStringLiteral("show")
                                                             : QStringLiteral("history"));
}

void SingleInstance::takeRequests()
{
    if (removeEntry(requestPath(Request::Show)))
        emit showRequested();
    if (removeEntry(requestPath(Request::UsageHistory)))
        emit usageHistoryRequested();
}

QString SingleInstance::sessionDirectory()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return runtime.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) : runtime;
}

std::optional<int> claimSession(SingleInstance& instance, SingleInstance::Request request)
{
    switch (instance.acquire()) {
    case SingleInstance::Claim::Acquired:
        return std::nullopt;
    case SingleInstance::Claim::HeldByAnother:
        if (instance.askRunningToShow(request)) {
            std::puts("pellora is already running");
            return 0;
        }
        break;
    case SingleInstance::Claim::Refused:
        break;
    }
    printStartUpFailure(instance.problem());
    return 1;
}

} // namespace pellora::host
