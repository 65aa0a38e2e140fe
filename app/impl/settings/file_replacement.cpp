#include "app/impl/settings/file_replacement.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace pellora {

bool replaceFile(const QString& path, QByteArrayView contents, QString& error)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("cannot make the folder ") + folder;
        return false;
    }
    // Uncommitted, the temporary is removed with file.
    QSaveFile file(path);
    // Unbuffered, so that a byte the disk refuses fails its write, and synced here, so that a disk
    // that refuses only at the sync (NFS, quotas) fails too: commit() ignores a failed flush and a
    // failed sync, and lets the temporary take the file's place all the same.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        file.write(contents.data(), contents.size()) != contents.size()) {
        error = file.errorString();
        return false;
    }
    if (::fsync(file.handle()) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

} // namespace pellora
