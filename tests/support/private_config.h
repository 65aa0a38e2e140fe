#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace pellora::testing {

// A fresh $XDG_CONFIG_HOME for as long as it lives; the one before comes back afterwards.
class PrivateConfig final
{
public:
    PrivateConfig() : before_(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", dir_.path().toLocal8Bit());
    }
    ~PrivateConfig() { qputenv("XDG_CONFIG_HOME", before_); }
    PrivateConfig(const PrivateConfig&) = delete;
    PrivateConfig& operator=(const PrivateConfig&) = delete;

    QString path(const QString& relative) const { return dir_.filePath(relative); }
    QString settingsPath() const { return path(QStringLiteral("pellora/pellora.conf")); }

    // Writes text to the file at relative, creating its folder.
    void write(const QString& relative, const QByteArray& text) const
    {
        QDir(dir_.path()).mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        file.open(QIODevice::WriteOnly);
        file.write(text);
    }

    QByteArray read(const QString& relative) const
    {
        QFile file(path(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QByteArray before_;
    QTemporaryDir dir_;
};

} // namespace pellora::testing
