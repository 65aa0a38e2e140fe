#pragma once

#include <QFileSystemWatcher>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

namespace pellora::host {

// One pellora per user session. The first start holds a lock file in the session's runtime
// directory and watches a folder beside it; a later start finds the lock held and leaves a request
// there for the first to show itself or its usage history window, which the first takes away. A lock whose
// holder died (kill -9) is taken over. Only a directory of the user's own that nobody else can write is used,
// and in it only what is the user's own and of the right type: a link or a special file planted
// there is never followed or opened.
class SingleInstance final : public QObject
{
    Q_OBJECT

public:
    enum class Claim {
        // This start holds the lock and watches for later starts.
        Acquired,
        // A running instance holds the lock.
        HeldByAnother,
        // The directory or what lies in it cannot be used safely; problem() says why.
        Refused,
    };

    // What a later start asks of the running instance.
    enum class Request { Show, UsageHistory };

    // How long a later start waits for the running instance to take its request.
    static constexpr std::chrono::milliseconds kAnswerWait{2000};

    explicit SingleInstance(const QString& directory, std::chrono::milliseconds answerWait = kAnswerWait,
                            QObject* parent = nullptr);

    Claim acquire();
    // Asks the instance holding the lock to show itself, or its usage history window, and sleeps
    // until it takes the request, woken by a watch on the request folder, for the answer wait at
    // most; false when it did not, and problem() says why. The wait runs an event loop of the
    // calling thread's.
    bool askRunningToShow(Request request = Request::Show);
    // What stood in the way, in one line that names the path: a refused claim or an unanswered request.
    QString problem() const { return problem_; }

    // The user session's runtime directory: XDG_RUNTIME_DIR, else Qt's runtime location.
    static QString sessionDirectory();

signals:
    // A later start asked this instance to show itself.
    void showRequested();
    // A later start asked this instance to open its usage history window.
    void usageHistoryRequested();

private:
    std::optional<QString> directoryProblem() const;
    std::optional<QString> requestsProblem(bool create) const;
    std::optional<QString> lockProblem() const;
    void takeRequests();
    QString requestPath(Request request) const;

    QString directory_;
    QString requests_;
    std::chrono::milliseconds answerWait_;
    QLockFile lock_;
    QFileSystemWatcher watcher_;
    QString problem_;
};

// Makes this start the session's one pellora, or hands it over to the one running: nothing when
// this start goes on, else the status to leave with, once it has said why in one line.
std::optional<int> claimSession(SingleInstance& instance,
                                SingleInstance::Request request = SingleInstance::Request::Show);

} // namespace pellora::host
