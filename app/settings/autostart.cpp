/*
 * Turns starting at login on or off by writing or removing one desktop entry in the user's
 * autostart folder. The entry's presence is the whole state: its contents are not looked at.
 */
#include "app/settings/autostart.h"

#include "app/settings/autostart_entry.h"
#include "app/settings/file_replacement.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>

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
    // Stays true when there is no entry to remove, so switching off twice succeeds.
    bool done = true;
    if (start) {
        // The entry is built from the running executable's current path.
        done =
            replaceFile(path, autostartEntry(QCoreApplication::applicationFilePath().toStdString()), error);
    } else if (QFile file(path); file.exists() && !file.remove()) {
        done = false;
        error = file.errorString();
    }
    if (!done)
        std::fprintf(stderr, "pellora: could not %s %s (%s)\n", start ? "write" : "remove", qPrintable(path),
                     qPrintable(error));
    return done;
}

} // namespace pellora
