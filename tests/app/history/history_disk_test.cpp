// Writes of the usage history that the disk refuses: a folder that cannot be written and a full
// filesystem, each on a tmpfs of the test's own where it may mount one (as root).
#include "app/core/history/usage_recorder.h"
#include "tests/app/history/history_fixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pellora::history {
namespace {

using testing::utc;

const InterfaceIdentity kWired{"eth0", "00:11:22:33:44:55"};

class RefusingDisk : public testing::HistoryFolder
{
protected:
    // MNT_DETACH takes the mount off the folder at once, even if a file in it is still open, so
    // that the temporary folder can be removed after this.
    void TearDown() override
    {
        if (mounted_)
            ::umount2(QFile::encodeName(home_.path()).constData(), MNT_DETACH);
    }

    // Keeps the result in mounted_, so that TearDown unmounts just what was mounted here. On
    // failure errno is left for the caller's message.
    bool mount(const char* options, unsigned long flags = 0)
    {
        mounted_ = ::mount("tmpfs", QFile::encodeName(home_.path()).constData(), "tmpfs",
                           MS_NOSUID | MS_NODEV | flags, options) == 0;
        return mounted_;
    }

    // A remount sets the mount's flags anew, so the two fixed ones are repeated, and passing 0
    // drops MS_RDONLY while the files stay.
    bool remount(unsigned long flags)
    {
        return ::mount("tmpfs", QFile::encodeName(home_.path()).constData(), "tmpfs",
                       MS_REMOUNT | MS_NOSUID | MS_NODEV | flags, nullptr) == 0;
    }

    // A minute of samples, one a second, then the write at the next minute's first tick.
    static void oneMinute(UsageRecorder& recorder, std::int64_t start)
    {
        // Adds 60 samples, so 60'000 bytes received, 6000 sent and 60 seconds measured.
        for (std::int64_t now = start; now < start + 60; ++now) {
            recorder.add(kWired, 1000, 100, 1.0, now);
            recorder.flushIfDue(now);
        }
    }

    bool mounted_ = false;
};

TEST_F(RefusingDisk, AFolderThatCannotBeWrittenKeepsTheCountsUntilItCan)
{
    // As root permissions do not stop a write: a read-only mount does.
    const bool asRoot = ::geteuid() == 0;
    if (asRoot)
        ASSERT_TRUE(mount("size=1m,mode=0700", MS_RDONLY)) << std::strerror(errno);
    else
        ASSERT_TRUE(QFile::setPermissions(home_.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));

    // The database belongs in a subfolder of the refused folder, so here even creating that
    // subfolder fails.
    SqliteUsageStore store(path(), say());
    UsageRecorder recorder(store, "boot", say());
    const std::int64_t start = utc("2026-06-01T10:00:00Z");
    for (int minute = 0; minute < 3; ++minute)
        oneMinute(recorder, start + minute * 60);
    EXPECT_TRUE(recorder.holdsUnwritten());
    ASSERT_EQ(said_.size(), 1u) << "one line when it starts failing, however often it fails";
    EXPECT_NE(said_[0].find("cannot be written"), std::string::npos) << said_[0];

    if (asRoot)
        ASSERT_TRUE(remount(0)) << std::strerror(errno);
    else
        ASSERT_TRUE(QFile::setPermissions(home_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                            QFileDevice::ExeOwner));
    // The first write that gets through also carries the three minutes held so far, and the
    // recorder says so once.
    oneMinute(recorder, start + 180);
    ASSERT_EQ(said_.size(), 2u);
    EXPECT_EQ(said_[1], "usage history is written again");
    ASSERT_TRUE(recorder.flush(start + 240));
    // Four minutes of 60 samples make 240, so no refused write lost a sample or counted it twice.
    EXPECT_EQ(everything(), (UsageTotals{240 * 1000, 240 * 100, 240'000}));
}

TEST_F(RefusingDisk, AFullFilesystemKeepsTheCountsUntilThereIsRoom)
{
    if (!mount("size=1m,mode=0700"))
        GTEST_SKIP() << "cannot mount a tmpfs to fill (" << std::strerror(errno) << "); this needs root";
    SqliteUsageStore store(path(), say());
    UsageRecorder recorder(store, "boot", say());
    const std::int64_t start = utc("2026-06-01T10:00:00Z");
    oneMinute(recorder, start);
    // Writes once while there is room, so that the database exists and the later failure comes
    // from adding to it.
    ASSERT_TRUE(recorder.flush(start + 60));
    ASSERT_TRUE(said_.empty());

    const QString fillerPath = home_.filePath(QStringLiteral("filler"));
    {
        // Unbuffered, so that each write meets the disk itself; the loop ends at the first short
        // or failed one. The scope closes the file, because removing it while open would not give
        // its space back.
        QFile filler(fillerPath);
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray page(4096, 'f');
        while (filler.write(page) == page.size()) {
        }
    }
    // Enough minutes that the writes need pages of their own.
    for (int minute = 1; minute < 30; ++minute)
        oneMinute(recorder, start + minute * 60);
    EXPECT_TRUE(recorder.holdsUnwritten());
    ASSERT_EQ(said_.size(), 1u);
    EXPECT_NE(said_[0].find("cannot be written"), std::string::npos) << said_[0];

    ASSERT_TRUE(QFile::remove(fillerPath));
    oneMinute(recorder, start + 30 * 60);
    ASSERT_EQ(said_.size(), 2u);
    EXPECT_EQ(said_[1], "usage history is written again");
    ASSERT_TRUE(recorder.flush(start + 31 * 60));
    // Minutes 0 to 30 make 31, each of 60 samples, including those held while the disk was full.
    EXPECT_EQ(everything(), (UsageTotals{31 * 60 * 1000, 31 * 60 * 100, 31 * 60'000}));
}

} // namespace
} // namespace pellora::history
