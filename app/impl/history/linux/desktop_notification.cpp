/*
 * Sends one Notify call over the session bus and returns before the answer comes. A missing bus is
 * logged at once, while an error reply is logged later from the event loop, which must be running
 * for that. The caller learns of neither.
 */
#include "app/impl/history/desktop_notification.h"

#include "app/core/logging.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace pellora::history {
namespace {

void cannotNotify(const QString& why)
{
    qCWarning(lcHistory, "cannot show the data limit notification: %s", qUtf8Printable(why));
}

} // namespace

void notifyDesktop(const NotificationText& text)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        cannotNotify(QStringLiteral("no session bus"));
        return;
    }
    QDBusMessage notify = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // Application name, replaces id, icon, summary, body, actions, hints, expiry (the server's own).
    notify << QStringLiteral("pellora") << 0U << QStringLiteral("network-transmit-receive")
           << QString::fromStdString(text.summary) << QString::fromStdString(text.body) << QStringList()
           << QVariantMap() << -1;
    // The watcher has no parent and outlives this function, so it deletes itself once the reply or
    // error is in. deleteLater is used because the lambda runs inside the watcher's own signal.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(notify));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher] {
        const QDBusPendingReply<uint> reply = *watcher;
        if (reply.isError())
            cannotNotify(reply.error().message());
        watcher->deleteLater();
    });
}

} // namespace pellora::history
