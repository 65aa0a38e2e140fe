/*
 * Keeps starting at login as the presence of one desktop entry: setStartsAtLogin() writes or
 * removes the very file startsAtLogin() looks for, so no separate flag can disagree with it.
 */
#include "app/impl/settings/autostart.h"

#include "app/core/logging.h"
#include "app/core/settings/autostart_entry.h"
#include "app/impl/settings/file_replacement.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace pellora {

QString autostartPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/io.pellora.pellora.desktop");
}

bool startsAtLogin()
{
    return QFileInfo::exists(autostartPath());
}

bool setStartsAtLogin(bool start)
{
    const QString path = autostartPath();
    QString error;
    // Stays true when there is nothing to remove: an absent entry already is the state asked for.
    bool done = true;
    if (start) {
        done =
            replaceFile(path, autostartEntry(QCoreApplication::applicationFilePath().toStdString()), error);
    } else if (QFile file(path); file.exists() && !file.remove()) {
        done = false;
        error = file.errorString();
    }
    if (!done)
        qCWarning(lcSettings, "could not %s %s (%s)", start ? "write" : "remove", qUtf8Printable(path),
                  qUtf8Printable(error));
    return done;
}

} // namespace pellora
