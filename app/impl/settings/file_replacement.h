#pragma once

#include <QByteArrayView>
#include <QString>

namespace pellora {

// Makes the file at path (and its folder) hold exactly contents, through a temporary beside it that
// takes its place only once every byte is written. False when that failed, with why in error; the
// file is then as it was before, or still absent.
bool replaceFile(const QString& path, QByteArrayView contents, QString& error);

} // namespace pellora
