/*
 * Finds out which platform plug-ins are installed from the metadata in the plug-in files. One
 * function lists the folders in search order; the other scans such a list for a plug-in with the
 * right interface ID and a matching key, and stops at the first.
 */
#include "host/platform/linux/platform_plugins.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>

namespace pellora::host {
namespace {

// What a platform plug-in implements, as Qt's loader asks for it.
constexpr QLatin1StringView kPlatformInterface{
    "org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface.5.3"};

} // namespace

QStringList platformPluginDirectories()
{
    QStringList directories;
    if (const QString path = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH"); !path.isEmpty())
        directories.append(path);
    for (const QString& path : QCoreApplication::libraryPaths())
        directories.append(path + QStringLiteral("/platforms"));
    return directories;
}

bool platformPluginInstalled(const QByteArray& name, const QStringList& directories)
{
    const QString wanted = QString::fromLatin1(name);
    for (const QString& directory : directories) {
        // A folder that does not exist lists no files, so the paths need no check beforehand.
        for (const QFileInfo& file : QDir(directory).entryInfoList(QDir::Files)) {
            // A file that is no Qt plug-in yields an empty object, whose IID reads as an empty
            // string and is skipped below.
            const QJsonObject declared = QPluginLoader(file.filePath()).metaData();
            if (declared.value(u"IID").toString() != kPlatformInterface)
                continue;
            // Qt matches the names a plug-in declares without regard to case.
            for (const QJsonValue key : declared.value(u"MetaData").toObject().value(u"Keys").toArray()) {
                if (key.toString().compare(wanted, Qt::CaseInsensitive) == 0)
                    return true;
            }
        }
    }
    return false;
}

} // namespace pellora::host
