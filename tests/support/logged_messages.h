#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <utility>

namespace pellora::testing {

// While it lives, Qt's messages are kept here, each as "<category>: <text>", in place of being
// written out.
class LoggedMessages
{
public:
    LoggedMessages() : outer_(qInstallMessageHandler(keep)) { kept().clear(); }
    ~LoggedMessages() { qInstallMessageHandler(outer_); }
    LoggedMessages(const LoggedMessages&) = delete;
    LoggedMessages& operator=(const LoggedMessages&) = delete;

    // The messages kept so far, then forgets them.
    QStringList take() { return std::exchange(kept(), {}); }

private:
    static QStringList& kept()
    {
        static QStringList messages;
        return messages;
    }

    static void keep(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        kept().append(QString::fromUtf8(context.category) + QStringLiteral(": ") + message);
    }

    QtMessageHandler outer_;
};

} // namespace pellora::testing
