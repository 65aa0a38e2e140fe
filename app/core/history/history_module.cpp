#include "app/core/history/history_module.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStandardPaths>

#include <algorithm>

namespace pellora::history {

QString standardUsageDatabasePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/pellora/usage.sqlite3");
}

HistoryModuleSource historyModuleIn(QStringList directories)
{
    return [directories = std::move(directories)](std::string& why) -> const HistoryModule* {
        const QString name = QStringLiteral(PELLORA_HISTORY_MODULE_NAME);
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
