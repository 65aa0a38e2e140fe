// Writes that the disk refuses, on a tmpfs of the test's own filled to the last page.
#include "app/impl/settings/autostart.h"
#include "app/impl/settings/settings_store.h"
#include "app/impl/window/panel_menu.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pellora {
namespace {

const qint64 kPage = ::sysconf(_SC_PAGESIZE);

std::string stderrLines(const std::string& captured)
{
    return std::to_string(std::count(captured.begin(), captured.end(), '\n')) + " line(s): " + captured;
}

// A small tmpfs mounted for each test as its configuration home; skipped where mounting is not
// allowed (it needs root).
class FullDisk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        if (::mount("tmpfs", QFile::encodeName(folder_.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    "size=256k,mode=0700") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs to fill (" << std::strerror(errno) << "); this needs root";
        mounted_ = true;
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder_.path()));
        ASSERT_TRUE(QDir(folder_.path()).mkpath(QStringLiteral("pellora")));
    }

    void TearDown() override
    {
        qputenv("XDG_CONFIG_HOME", before_);
        if (mounted_)
            ::umount2(QFile::encodeName(folder_.path()).constData(), MNT_DETACH);
    }

    QString path(const QString& relative) const { return folder_.filePath(relative); }

    // Fills the filesystem with one file until only pages of it are free.
    void fillLeaving(qint64 pages)
    {
        QFile filler(path(QStringLiteral("filler")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray page(kPage, 'f');
        while (filler.write(page) == page.size()) {
        }
        ASSERT_TRUE(filler.resize((filler.size() / kPage - pages) * kPage));
        struct statvfs status
        {
        };
        ASSERT_EQ(::statvfs(QFile::encodeName(folder_.path()).constData(), &status), 0);
        ASSERT_EQ(static_cast<qint64>(status.f_bavail * status.f_frsize), pages * kPage);
    }

    void emptyFiller() { ASSERT_TRUE(QFile::remove(path(QStringLiteral("filler")))); }

    static QByteArray read(const QString& file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("(cannot be read)");
    }

private:
    QByteArray before_ = qgetenv("XDG_CONFIG_HOME");
    QTemporaryDir folder_;
    bool mounted_ = false;
};

struct FullCase
{
    const char* name;
    // Pages free once the disk is filled.
    qint64 freePages;
    // Text in the settings file beside pellora's, so that the new file needs more than is free.
    qsizetype notesLength;
};

class FullDiskSettings : public FullDisk, public ::testing::WithParamInterface<FullCase>
{
};

TEST_P(FullDiskSettings, AWriteThatFailsLeavesTheFileAsItWasAndSaysSoOnce)
{
    const QString conf = path(QStringLiteral("pellora/pellora.conf"));
    {
        QFile file(conf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[window]\nrememberPosition=false\nlastX=10\nlastY=20\n\n[notes]\ntext=" +
                   QByteArray(GetParam().notesLength, 'n') + '\n');
    }
    const QByteArray before = read(conf);
    SettingsStore store(conf);
    fillLeaving(GetParam().freePages);

    ::testing::internal::CaptureStderr();
    store.setRememberPosition(true);
    const std::string warning = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(read(conf), before);
    EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1) << stderrLines(warning);
    EXPECT_NE(warning.find("could not be written"), std::string::npos) << warning;
    EXPECT_EQ(QDir(path(QStringLiteral("pellora"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("pellora.conf")});

    // With room again the next change saves both.
    emptyFiller();
    store.setLastPosition({30, 40});
    const PelloraSettings after = SettingsStore(conf).values();
    EXPECT_TRUE(after.rememberPosition);
    EXPECT_EQ(after.lastPosition, QPointF(30, 40));
    EXPECT_TRUE(read(conf).contains("text=" + QByteArray(GetParam().notesLength, 'n') + '\n'));
}

INSTANTIATE_TEST_SUITE_P(Cases, FullDiskSettings,
                         ::testing::Values(FullCase{"NothingFree", 0, 10},
                                           FullCase{"OnePageFreeForALargerFile", 1, 6000}),
                         [](const ::testing::TestParamInfo<FullCase>& info) {
                             return std::string(info.param.name);
                         });

// A file damaged while pellora runs is moved aside before the write; when the write then fails,
// the lines say that no settings file is left, not that it was left as it was.
TEST_F(FullDisk, AWriteThatFailsAfterTheDamagedFileWentAsideSaysNoFileIsLeft)
{
    const QString conf = path(QStringLiteral("pellora/pellora.conf"));
    SettingsStore store(conf);
    {
        QFile file(conf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[window]\nadded by hand\n");
    }
    fillLeaving(0);

    ::testing::internal::CaptureStderr();
    store.setRememberPosition(true);
    const std::string warning = ::testing::internal::GetCapturedStderr();

    EXPECT_FALSE(QFile::exists(conf));
    EXPECT_TRUE(QFile::exists(conf + QStringLiteral(".bad")));
    EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 2) << stderrLines(warning);
    EXPECT_NE(warning.find("no settings file is left"), std::string::npos) << warning;
    EXPECT_EQ(warning.find("left as it was"), std::string::npos) << warning;
}

TEST_F(FullDisk, StartAtLoginThatCannotBeWrittenLeavesNoEntryAndIsNotTicked)
{
    QWidget panel;
    PanelMenu menu(panel, nullptr, nullptr, nullptr, [] {});
    QAction* startAtLogin = menu.menu().actions().at(0);
    fillLeaving(0);

    ::testing::internal::CaptureStderr();
    startAtLogin->trigger();
    const std::string warning = ::testing::internal::GetCapturedStderr();

    EXPECT_FALSE(QFile::exists(autostartPath()));
    EXPECT_FALSE(startAtLogin->isChecked());
    EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1) << stderrLines(warning);
    EXPECT_NE(warning.find("pellora.settings: could not write"), std::string::npos) << warning;
}

} // namespace
} // namespace pellora
