/*
 * Finds and deletes the usage database, and loads the module that reads and writes it.
 * historyModuleIn only builds a callable; the search and the load happen at each call, so a module
 * that was absent can be found by a later one.
 */
#include "app/core/history/history_module.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QStandardPaths>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pellora::history {

QString standardUsageDatabasePath()
{
    // GenericDataLocation does not include the application's name, so the "pellora" directory is
    // added here.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/pellora/usage.sqlite3");
}

std::optional<std::string> removeUsageDatabase(const QString& path)
{
    // The journals first: a database whose journal outlived it would take that journal on again.
    for (const char* suffix : {"-wal", "-shm", "-journal", ""}) {
        const QByteArray name = QFile::encodeName(path + QLatin1String(suffix));
        // A file already gone counts as deleted, so a removal that stopped halfway can be
        // repeated. Any other failure ends the loop, which leaves the database in place when one
        // of its journals cannot go.
        if (::unlink(name.constData()) != 0 && errno != ENOENT)
            return "cannot delete " + name.toStdString() + ": " + std::strerror(errno);
    }
    return std::nullopt;
}

HistoryModuleSource historyModuleIn(QStringList directories)
{
    return [directories = std::move(directories)](std::string& why) -> const HistoryModule* {
        const QString name = QStringLiteral(PELLORA_HISTORY_MODULE_NAME);
        // The first directory with a file of that name decides: if that file fails to load, later
        // directories are not tried.
        const auto found =
            std::find_if(directories.begin(), directories.end(), [&](const QString& directory) {
                return QFileInfo::exists(QDir(directory).filePath(name));
            });
        if (found == directories.end()) {
            why = QStringLiteral("cannot find %1 in %2")
                      .arg(name, directories.join(QStringLiteral(" or ")))
                      .toStdString();
            return nullptr;
        }
        QLibrary library(QDir(*found).filePath(name));
        // Its objects live as long as the process.
        library.setLoadHints(QLibrary::PreventUnloadHint);
        // resolve loads the library if needed, so the hint must be set before it. Null means
        // either that loading failed or that the symbol is absent.
        const auto lookup = reinterpret_cast<HistoryModuleLookup>(library.resolve(kHistoryModuleSymbol));
        if (!lookup) {
            why = "cannot load " + library.fileName().toStdString() + ": " +
                  library.errorString().toStdString();
            return nullptr;
        }
        return lookup();
    };
}

} // namespace pellora::history
