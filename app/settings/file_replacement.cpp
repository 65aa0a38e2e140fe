#include "app/settings/file_replacement.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace pellora {

bool replaceFile(const QString& path, QByteArrayView contents, QString& error)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("cannot make the folder ") + folder;
        return false;
    }
    QSaveFile file(path);
    // Unbuffered, so that a byte the disk refuses fails its write: a flush that fails inside
    // commit() does not stop the temporary taking the file's place.
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
                         file.write(contents.data(), contents.size()) == contents.size();
    // Uncommitted, the temporary is removed with file.
    if (!written || !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

} // namespace pellora
