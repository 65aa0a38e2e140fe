#include "host/single_instance.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace pellora::host {
namespace {

constexpr int kConnectTimeoutMs = 2000;

} // namespace

SingleInstance::SingleInstance(const QString& directory, QObject* parent)
    : QObject(parent), socketPath_(QDir(directory).filePath(QStringLiteral("pellora.socket"))),
      lock_(QDir(directory).filePath(QStringLiteral("pellora.lock")))
{
    // Only a holder that has died makes the lock stale, never its age: pellora runs for days.
    lock_.setStaleLockTime(0);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            socket->disconnectFromServer();
            socket->deleteLater();
            emit showRequested();
        }
    });
}

bool SingleInstance::acquire()
{
    if (!lock_.tryLock()) {
        // A directory that cannot hold the lock leaves pellora unguarded rather than unable to start.
        return lock_.error() != QLockFile::LockFailedError;
    }
    // Whoever held the lock before is gone: a socket it left behind is stale.
    QLocalServer::removeServer(socketPath_);
    server_.listen(socketPath_);
    return true;
}

bool SingleInstance::askRunningToShow() const
{
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    socket.disconnectFromServer();
    return true;
}

QString SingleInstance::sessionDirectory()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return runtime.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) : runtime;
}

} // namespace pellora::host
