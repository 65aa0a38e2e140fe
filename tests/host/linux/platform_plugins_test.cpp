/*
 * Checks platformPluginInstalled against real and false plug-in files in temporary folders, and
 * the order of the folders that platformPluginDirectories lists.
 */
#include "host/platform/linux/platform_plugins.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pellora::host {
namespace {

// A folder holding a copy of Qt's offscreen platform plug-in, and a file that is no plug-in at all.
class PlatformPlugins : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString offscreen =
            QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms/libqoffscreen.so");
        // A failed assertion in SetUp skips the test body, so no test runs on a half-filled
        // folder.
        ASSERT_TRUE(QFile::copy(offscreen, plugins_.filePath(QStringLiteral("libqoffscreen.so"))));
        QFile other(plugins_.filePath(QStringLiteral("libqxcb.so")));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        // The text reaches the disk when other goes out of scope, before a test body looks at the
        // file.
        other.write("not a plug-in");
    }

    QTemporaryDir plugins_;
    QTemporaryDir empty_;
};

TEST_F(PlatformPlugins, FindsAPlatformByTheNameItsPluginDeclares)
{
    EXPECT_TRUE(platformPluginInstalled("offscreen", {plugins_.path()}));
    // The case of the name does not matter, and a folder without plug-ins does not end the search.
    EXPECT_TRUE(platformPluginInstalled("OffScreen", {empty_.path(), plugins_.path()}));
}

TEST_F(PlatformPlugins, AFileNameIsNoPlugin)
{
    EXPECT_FALSE(platformPluginInstalled("xcb", {plugins_.path()}));
    EXPECT_FALSE(platformPluginInstalled("offscreen", {empty_.path()}));
    EXPECT_FALSE(platformPluginInstalled("offscreen", {}));
}

TEST(PlatformPluginDirectories, StartWithTheFolderQtIsToldToLookInFirst)
{
    const QByteArray saved = qgetenv("QT_QPA_PLATFORM_PLUGIN_PATH");
    qputenv("QT_QPA_PLATFORM_PLUGIN_PATH", "/opt/platforms");
    const QStringList directories = platformPluginDirectories();
    // Restored before the first assertion, since a failing ASSERT returns at once and would leave
    // the variable changed for later tests.
    saved.isNull() ? qunsetenv("QT_QPA_PLATFORM_PLUGIN_PATH") : qputenv("QT_QPA_PLATFORM_PLUGIN_PATH", saved);
    ASSERT_FALSE(directories.isEmpty());
    EXPECT_EQ(directories.constFirst(), QStringLiteral("/opt/platforms"));
    EXPECT_TRUE(
        directories.contains(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms")));
}

} // namespace
} // namespace pellora::host
