#include "app/settings/autostart.h"

#include "app/settings/autostart_entry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cstdio>

namespace pellora {
namespace {

bool writeEntry(const QString& path)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const std::string entry = autostartEntry(QCoreApplication::applicationFilePath().toStdString());
    file.write(entry.data(), static_cast<qint64>(entry.size()));
    return file.commit();
}

} // namespace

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
    const bool done = start ? writeEntry(path) : (!QFileInfo::exists(path) || QFile::remove(path));
    if (!done)
        std::fprintf(stderr, "pellora: could not %s %s\n", start ? "write" : "remove", qPrintable(path));
    return done;
}

} // namespace pellora
