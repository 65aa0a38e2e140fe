#include "app/core/history/boot_id.h"

#include <QFile>

namespace pellora::history {

std::string readBootId(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A UUID is 36 characters; the file is never longer than a line.
    return file.read(128).trimmed().toStdString();
}

} // namespace pellora::history
