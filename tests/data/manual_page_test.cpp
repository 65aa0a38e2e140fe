#include "app/core/history/history_module.h"
#include "app/history/sqlite_usage_store.h"
#include "app/impl/settings/autostart.h"
#include "app/impl/settings/settings_store.h"
#include "app/impl/window/panel_menu.h"
#include "host/command_line.h"
#include "host/single_instance.h"

#include "tests/support/private_config.h"

#include <QAction>
#include <QDirIterator>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace pellora {
namespace {

using testing::PrivateConfig;

// The page as plain text, hyphenation off and lines as long as its paragraphs, every run of white
// space one space: a name reads as one string however the page is laid out.
QString renderedPage()
{
    QProcess groff;
    groff.start(QStringLiteral("groff"),
                {QStringLiteral("-man"), QStringLiteral("-Tascii"), QStringLiteral("-P-cbou"),
                 QStringLiteral("-rHY=0"), QStringLiteral("-rLL=10000n"),
                 QStringLiteral(PELLORA_MANUAL_PAGE)});
    EXPECT_TRUE(groff.waitForFinished(30000)) << groff.errorString().toStdString();
    EXPECT_EQ(groff.exitCode(), 0) << groff.readAllStandardError().toStdString();
    return QString::fromUtf8(groff.readAllStandardOutput()).simplified();
}

// An item's text as the menu shows it: "&&" is a literal '&', a single '&' marks the mnemonic.
QString shown(const QAction& action)
{
    return QString(action.text())
        .replace(QStringLiteral("&&"), QStringLiteral("\x01"))
        .remove(u'&')
        .replace(u'\x01', u'&');
}

void collectItems(const QMenu& menu, QStringList& items)
{
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator())
            continue;
        items.append(shown(*action));
        if (action->menu())
            collectItems(*action->menu(), items);
    }
}

// path and everything under it that is a file or an empty folder, as prefix/<relative path>.
QStringList leftUnder(const QString& path, const QString& prefix)
{
    QStringList left;
    QDirIterator entries(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QFileInfo entry(entries.next());
        if (!entry.isDir() || QDir(entry.filePath()).isEmpty())
            left.append(prefix + QDir(path).relativeFilePath(entry.filePath()));
    }
    return left;
}

TEST(ManualPage, NamesEveryItemOfThePanelMenu)
{
    const PrivateConfig config;
    QWidget panel;
    PanelMenu panelMenu(panel, nullptr, nullptr, nullptr, [] {});
    QStringList items;
    collectItems(panelMenu.menu(), items);
    ASSERT_FALSE(items.isEmpty());

    // The page is plain ASCII, where an ellipsis is three full stops.
    const QString page = renderedPage();
    for (const QString& item : items)
        EXPECT_TRUE(page.contains(QString(item).replace(u'…', QStringLiteral("..."))))
            << "the page does not name the menu item " << item.toStdString();
}

// Each option the program's own --help lists, as "--name".
QStringList optionsOfTheHelp()
{
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(host::handleCommandLine({QStringLiteral("pellora"), QStringLiteral("--help")}), 0);
    const QString help = QString::fromStdString(::testing::internal::GetCapturedStdout());
    QStringList options;
    static const QRegularExpression option(QStringLiteral("--[a-z][a-z-]*"));
    for (const QRegularExpressionMatch& match : option.globalMatch(help))
        options.append(match.captured());
    options.removeDuplicates();
    return options;
}

TEST(ManualPage, NamesEveryOptionOfTheHelp)
{
    const QStringList options = optionsOfTheHelp();
    ASSERT_TRUE(options.contains(QStringLiteral("--help"))) << options.join(u' ').toStdString();

    const QString page = renderedPage();
    for (const QString& option : options)
        EXPECT_TRUE(page.contains(option)) << "the page does not name the option " << option.toStdString();
}

// What a run leaves in the configuration, data and runtime directories when every file it keeps
// is written: settings changed after a damaged file was set aside, the autostart entry, a usage
// history written after a damaged one was set aside, the lock.
class FilesLeft : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("XDG_DATA_HOME", data_.path().toLocal8Bit());
        const QString database = history::standardUsageDatabasePath();
        QDir().mkpath(QFileInfo(database).path());
        QFile damaged(database);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("not a database");
        damaged.close();
        {
            history::SqliteUsageStore store(database, [](const std::string&) {});
            history::UsageBatch batch;
            batch.interfaces = {{"eth0", {}}};
            batch.minutes = {{0, "eth0", 1, 1, 1000}};
            ASSERT_EQ(store.write(batch), history::UsageStore::WriteResult::written) << store.lastError();
        }
        config_.write(QStringLiteral("pellora/pellora.conf"), "[window\n");
        SettingsStore settings(config_.settingsPath());
        settings.setRememberPosition(true);
        ASSERT_TRUE(setStartsAtLogin(true));
        ASSERT_EQ(instance_.acquire(), host::SingleInstance::Claim::Acquired);
        left_ = leftUnder(config_.path({}), QStringLiteral("$XDG_CONFIG_HOME/")) +
                leftUnder(data_.path(), QStringLiteral("$XDG_DATA_HOME/")) +
                leftUnder(runtime_.path(), QStringLiteral("$XDG_RUNTIME_DIR/"));
    }

    void TearDown() override { qputenv("XDG_DATA_HOME", dataBefore_); }

    PrivateConfig config_;
    QByteArray dataBefore_ = qgetenv("XDG_DATA_HOME");
    QTemporaryDir data_;
    QTemporaryDir runtime_;
    host::SingleInstance instance_{runtime_.path()};
    QStringList left_;
};

TEST_F(FilesLeft, AreEachNamedInThePage)
{
    ASSERT_FALSE(left_.isEmpty());
    const QString page = renderedPage();
    for (const QString& path : left_)
        EXPECT_TRUE(page.contains(path)) << "the page does not name " << path.toStdString();
}

TEST_F(FilesLeft, AreTheOnlyOnesThePageNamesThere)
{
    static const QRegularExpression named(
        QStringLiteral(R"(\$XDG_(CONFIG_HOME|DATA_HOME|RUNTIME_DIR)/[\w./-]*\w)"));
    for (const QRegularExpressionMatch& match : named.globalMatch(renderedPage()))
        EXPECT_TRUE(left_.contains(match.captured()))
            << "the page names " << match.captured().toStdString() << ", which pellora does not write";
}

} // namespace
} // namespace pellora
