#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

namespace pellora::host {

// One pellora per user session. The first start holds a lock file in the session's runtime
// directory and listens on a socket beside it; a later start finds the lock held and asks the first,
// through the socket, to show itself. A lock whose holder died (kill -9) is taken over.
class SingleInstance final : public QObject
{
    Q_OBJECT

public:
    explicit SingleInstance(const QString& directory, QObject* parent = nullptr);

    // Takes the lock and listens for later starts; false when a running instance holds it.
    bool acquire();
    // Asks the instance holding the lock to show itself; false when it could not be reached.
    bool askRunningToShow() const;

    // The user session's runtime directory: XDG_RUNTIME_DIR, else Qt's runtime location.
    static QString sessionDirectory();

signals:
    // A later start asked this instance to show itself.
    void showRequested();

private:
    QString socketPath_;
    QLockFile lock_;
    QLocalServer server_;
};

} // namespace pellora::host
