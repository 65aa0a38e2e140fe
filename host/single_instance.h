#pragma once

#include <QFileSystemWatcher>
#include <QLockFile>
#include <QObject>
#include <QString>

namespace pellora::host {

// One pellora per user session. The first start holds a lock file in the session's runtime
// directory and watches a folder beside it; a later start finds the lock held and leaves a request
// there for the first to show itself, which the first takes away. A lock whose holder died
// (kill -9) is taken over.
class SingleInstance final : public QObject
{
    Q_OBJECT

public:
    explicit SingleInstance(const QString& directory, QObject* parent = nullptr);

    // Takes the lock and watches for later starts; false when a running instance holds it.
    bool acquire();
    // Asks the instance holding the lock to show itself and waits a moment for it to take the
    // request; false when it did not.
    bool askRunningToShow() const;

    // The user session's runtime directory: XDG_RUNTIME_DIR, else Qt's runtime location.
    static QString sessionDirectory();

signals:
    // A later start asked this instance to show itself.
    void showRequested();

private:
    void takeShowRequest();

    QString requests_;
    QString showRequest_;
    QLockFile lock_;
    QFileSystemWatcher watcher_;
};

} // namespace pellora::host
