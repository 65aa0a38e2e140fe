/*
 * Exercises SettingsStore through the file it keeps: a store is built on a path, changed through
 * its setters, and the outcome is checked by building another store on the same path or by reading
 * the raw text. The later tests put damaged, foreign or unreadable content in the file's place,
 * before the store is built or while it is running, and check what is kept as pellora.conf.bad,
 * what is warned about on stderr and what the next change saves. Each test has its own
 * PrivateConfig, so no file carries over between them.
 */
#include "app/impl/settings/settings_store.h"

#include "tests/support/private_config.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace pellora {
namespace {

using testing::PrivateConfig;

// Relative to the private home, for config.read and config.write; config.settingsPath() gives the
// same file as the full path a store takes.
const QString kConf = QStringLiteral("pellora/pellora.conf");
const QString kBad = QStringLiteral("pellora/pellora.conf.bad");

TEST(SettingsStore, LivesUnderTheConfigurationHome)
{
    const PrivateConfig config;
    EXPECT_EQ(SettingsStore::defaultPath(), config.settingsPath());
}

TEST(SettingsStore, NoFileGivesTheDefaultsAndWritesNothing)
{
    const PrivateConfig config;
    // Loading alone must not create the file; only a setter may.
    const SettingsStore store(config.settingsPath());
    EXPECT_EQ(store.values(), PelloraSettings{});
    EXPECT_FALSE(QFileInfo::exists(config.settingsPath()));
}

TEST(SettingsStore, WhatIsSetIsReadBackByTheNextStart)
{
    const PrivateConfig config;
    const PelloraSettings expected{true, QPointF(-1280, 340), InterfaceChoice{{"eth0", "wlan0"}}};
    {
        SettingsStore store(config.settingsPath());
        store.setRememberPosition(true);
        // Coordinates are rounded to whole numbers, -1280.4 to -1280 and 339.6 to 340, and
        // values() shows the rounded ones before any reread.
        store.setLastPosition({-1280.4, 339.6});
        store.setInterfaces({{"eth0", "wlan0"}});
        EXPECT_EQ(store.values(), expected);
        // Written at once, not when the store goes.
        EXPECT_EQ(SettingsStore(config.settingsPath()).values(), expected);
    }
    EXPECT_EQ(SettingsStore(config.settingsPath()).values(), expected);

    // A temporary store is enough because the setter saves before it returns. An empty choice must
    // undo the stored names and read back as automatic.
    SettingsStore(config.settingsPath()).setInterfaces({});
    EXPECT_TRUE(SettingsStore(config.settingsPath()).values().interfaces.automatic());
}

TEST(SettingsStore, OneInterfaceRoundTrips)
{
    const PrivateConfig config;
    SettingsStore(config.settingsPath()).setInterfaces({{"wg0"}});
    EXPECT_EQ(SettingsStore(config.settingsPath()).values().interfaces, (InterfaceChoice{{"wg0"}}));
}

// The inode number of the file at path, or 0 when it cannot be examined; the callers assert
// against 0 so that a missing file is not taken for a replaced one.
ino_t inode(const QString& path)
{
    struct stat status
    {
    };
    return ::stat(path.toLocal8Bit().constData(), &status) == 0 ? status.st_ino : 0;
}

TEST(SettingsStore, AChangeReplacesTheFileWholeRatherThanRewritingItInPlace)
{
    const PrivateConfig config;
    SettingsStore store(config.settingsPath());
    store.setRememberPosition(true);
    const ino_t before = inode(config.settingsPath());
    ASSERT_NE(before, 0u);
    store.setLastPosition({10, 20});
    const ino_t after = inode(config.settingsPath());
    ASSERT_NE(after, 0u);
    // Rewriting in place would keep the inode. A replacement is written while the old file still
    // exists, so the two cannot share a number.
    EXPECT_NE(after, before);
}

TEST(SettingsStore, KeepsTheHistorySettingInItsOwnSection)
{
    const PrivateConfig config;
    SettingsStore(config.settingsPath()).setKeepHistory(true);
    EXPECT_TRUE(config.read(kConf).contains("[history]\nkeep=true\n")) << config.read(kConf).toStdString();
    EXPECT_TRUE(SettingsStore(config.settingsPath()).values().keepHistory);
    SettingsStore(config.settingsPath()).setKeepHistory(false);
    EXPECT_FALSE(SettingsStore(config.settingsPath()).values().keepHistory);
}

TEST(SettingsStore, BillingAndAlertsRoundTripInTheHistorySection)
{
    const PrivateConfig config;
    // Day 40 is out of range and falls back to the default day, while the limit and its counting,
    // both valid, are still taken.
    config.write(kConf, "[history]\nbilling_day=40\nlimit=50 GB\nlimit_counts=received\n");
    history::BillingSettings billing = SettingsStore(config.settingsPath()).values().billing;
    EXPECT_EQ(billing.billingDay, history::BillingDay());
    // GB is read as a power of two: 50 << 30 is 53,687,091,200 bytes.
    EXPECT_EQ(billing.limitBytes, std::uint64_t{50} << 30);
    EXPECT_EQ(billing.counting, history::LimitCounting::Received);

    billing.billingDay = *history::BillingDay::of(20);
    SettingsStore(config.settingsPath()).setBilling(billing);
    // With only the first of its three flags set, the record is saved as its date followed by 80.
    const history::AlertRecord alerted{QDate(2026, 3, 20), true, false, false};
    SettingsStore(config.settingsPath()).setAlerted(alerted);
    const QByteArray text = config.read(kConf);
    EXPECT_TRUE(text.contains("billing_day=20\n")) << text.toStdString();
    // The limit goes back as the text 50 GB, not as a count of bytes.
    EXPECT_TRUE(text.contains("limit=50 GB\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("alerted=2026-03-20 80\n")) << text.toStdString();
    const SettingsStore reread(config.settingsPath());
    EXPECT_EQ(reread.values().billing, billing);
    EXPECT_EQ(reread.values().alerted, alerted);
}

TEST(SettingsStore, TheHistoryWindowsSizeRoundTripsAndABadLengthForgetsIt)
{
    const PrivateConfig config;
    SettingsStore(config.settingsPath()).setHistoryWindowSize({812, 540});
    EXPECT_TRUE(config.read(kConf).contains("[history]\nwindowWidth=812\nwindowHeight=540\n"))
        << config.read(kConf).toStdString();
    EXPECT_EQ(SettingsStore(config.settingsPath()).values().historyWindowSize, QSize(812, 540));
    // One bad length discards the whole size, even though the height of 540 beside it is good.
    // Zero, negative, too large and non-numeric widths are covered.
    for (const QByteArray& width :
         {QByteArray("0"), QByteArray("-5"), QByteArray("40000"), QByteArray("wide")}) {
        config.write(kConf, "[history]\nwindowWidth=" + width + "\nwindowHeight=540\n");
        EXPECT_EQ(SettingsStore(config.settingsPath()).values().historyWindowSize, std::nullopt)
            << width.toStdString();
    }
}

TEST(SettingsStore, BadValuesAreIgnoredOneByOne)
{
    const PrivateConfig config;
    // lastX is out of range, so the position is dropped together with its good lastY, while the
    // settings around it stand. The space after the comma is not part of the second name.
    config.write(kConf, "[window]\n"
                        "rememberPosition=true\n"
                        "lastX=70000\n"
                        "lastY=30\n"
                        "[interfaces]\n"
                        "counted=eth0, wlan0\n");
    EXPECT_EQ(SettingsStore(config.settingsPath()).values(),
              (PelloraSettings{true, std::nullopt, InterfaceChoice{{"eth0", "wlan0"}}}));

    // The reverse case: the position stands, an unreadable flag becomes false, and a quoted name
    // ending in a space is refused, which leaves the choice empty.
    config.write(kConf, "[window]\n"
                        "rememberPosition=maybe\n"
                        "lastX=12\n"
                        "lastY=30\n"
                        "[interfaces]\n"
                        "counted=\"eth0 \"\n");
    EXPECT_EQ(SettingsStore(config.settingsPath()).values(), (PelloraSettings{false, QPointF(12, 30), {}}));
}

// One kind of damage. The name becomes part of the test's name, so GoogleTest allows only letters,
// digits and underscores in it, and it must be unique among the cases.
struct Damaged
{
    const char* name;
    QByteArray text;
};

class DamagedSettings : public ::testing::TestWithParam<Damaged>
{
};

TEST_P(DamagedSettings, AreKeptAsBadWithOneWarningAndTheDefaultsApply)
{
    const PrivateConfig config;
    // An earlier .bad file is in the way on purpose: the newly damaged file has to replace it.
    config.write(kBad, "an older damaged file\n");
    config.write(kConf, GetParam().text);

    ::testing::internal::CaptureStderr();
    // The damage is found on construction, so the capture has to surround this line.
    SettingsStore store(config.settingsPath());
    const std::string warning = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(store.values(), PelloraSettings{});
    EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1) << warning;
    EXPECT_TRUE(warning.starts_with("pellora.settings: ")) << warning;
    EXPECT_NE(warning.find("pellora.conf.bad"), std::string::npos) << warning;
    EXPECT_EQ(config.read(kBad), GetParam().text);
    // The damaged file is moved, not copied, so nothing is left under the original name.
    EXPECT_FALSE(QFileInfo::exists(config.settingsPath()));

    // A change writes a fresh file; the damaged one stays as it was.
    store.setRememberPosition(true);
    EXPECT_TRUE(SettingsStore(config.settingsPath()).values().rememberPosition);
    EXPECT_EQ(config.read(kBad), GetParam().text);
}

// CutShort and LargerThanOneMiB begin with well-formed lines, yet the defaults must apply: a
// damaged file is not used in part. The large case adds 32 bytes of other text to 1,048,576 of
// filler, so it ends up just over the limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedSettings,
    ::testing::Values(Damaged{"UnclosedSection", "[window\nrememberPosition=true\n"},
                      Damaged{"CutShort", "[window]\nrememberPosition=true\n[interf"},
                      Damaged{"LineWithoutEquals", "[window]\nrememberPosition\n"},
                      Damaged{"RandomBytes", QByteArray::fromHex("9c01ff7e3a88d2c4e5f6")},
                      Damaged{"NulBytes", QByteArray(4096, '\0')},
                      Damaged{"LargerThanOneMiB",
                              "[window]\nrememberPosition=true\n" + QByteArray(1024 * 1024, '#') + '\n'}),
    [](const ::testing::TestParamInfo<Damaged>& info) { return std::string(info.param.name); });

// A FIFO is never opened for reading, which would wait for a writer for good.
TEST(SettingsStore, AFifoInTheFilesPlaceIsKeptAsBadWithoutWaitingForIt)
{
    const PrivateConfig config;
    // mkfifo needs an existing folder and a free name, so an empty file is written and then
    // removed.
    config.write(kConf, {});
    ASSERT_TRUE(QFile::remove(config.settingsPath()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(config.settingsPath()).constData(), 0600), 0);

    ::testing::internal::CaptureStderr();
    SettingsStore store(config.settingsPath());
    const std::string warning = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(store.values(), PelloraSettings{});
    EXPECT_NE(warning.find("is not a plain file"), std::string::npos) << warning;
    // Only existence is checked, since reading the moved FIFO would itself wait for a writer.
    EXPECT_TRUE(QFileInfo(config.path(kBad)).exists());
    store.setRememberPosition(true);
    EXPECT_TRUE(SettingsStore(config.settingsPath()).values().rememberPosition);
}

TEST(SettingsStore, AFileDamagedWhileRunningIsKeptAsBadBeforeTheNextChange)
{
    const PrivateConfig config;
    config.write(kConf, "[window]\nlastX=12\nlastY=30\n");
    SettingsStore store(config.settingsPath());
    // The last line has no equals sign, which makes the whole file count as damaged. The store
    // loaded the position before that, so it can still write 12, 30 afterwards.
    const QByteArray damaged = "[window]\nlastX=12\nlastY=30\nadded by hand\n";
    config.write(kConf, damaged);

    ::testing::internal::CaptureStderr();
    store.setRememberPosition(true);
    const std::string warning = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(config.read(kBad), damaged);
    // The single line reports the move; the save that follows succeeds and adds none.
    EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1) << warning;
    EXPECT_NE(warning.find("changed"), std::string::npos) << warning;
    EXPECT_NE(warning.find("pellora.conf.bad"), std::string::npos) << warning;
    EXPECT_EQ(warning.find("could not be written"), std::string::npos) << warning;
    // Written afresh from what pellora holds.
    EXPECT_EQ(SettingsStore(config.settingsPath()).values(), (PelloraSettings{true, QPointF(12, 30), {}}));
}

TEST(SettingsStore, WhatSomeoneElseWritesWhileRunningSurvivesTheNextChange)
{
    const PrivateConfig config;
    SettingsStore store(config.settingsPath());
    store.setRememberPosition(true);
    // The position and the extra section arrive behind the running store's back. To keep them, the
    // setter has to take in the file as it now is before writing, not just write out what it
    // loaded earlier.
    config.write(kConf,
                 "[window]\nrememberPosition=true\nlastX=5\nlastY=6\n[extra]\nnote=\"kept, as written\"\n");

    ::testing::internal::CaptureStderr();
    store.setInterfaces({{"wg0"}});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    EXPECT_EQ(SettingsStore(config.settingsPath()).values(),
              (PelloraSettings{true, QPointF(5, 6), InterfaceChoice{{"wg0"}}}));
    // A section pellora does not use has to survive with its quoting unchanged.
    EXPECT_TRUE(config.read(kConf).contains("[extra]\nnote=\"kept, as written\"\n"));
}

TEST(SettingsStore, AnOlderBadFileStaysWhenTheDamagedOneCannotTakeItsPlace)
{
    const PrivateConfig config;
    // A folder in the settings file's place can be neither read nor moved over a file.
    ASSERT_TRUE(QDir().mkpath(config.settingsPath()));
    // A plain file here makes the move fail, because a folder cannot be renamed over a file.
    config.write(kBad, "an older damaged file\n");

    ::testing::internal::CaptureStderr();
    // The capture spans both construction and a change, so the one line expected below covers
    // both: the setter must not warn again.
    SettingsStore store(config.settingsPath());
    store.setRememberPosition(true);
    const std::string warning = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(config.read(kBad), "an older damaged file\n");
    EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1) << warning;
    EXPECT_NE(warning.find("not saving changes"), std::string::npos) << warning;
    // The folder stays where it was, so the change was not saved over it.
    EXPECT_TRUE(QFileInfo(config.settingsPath()).isDir());
}

} // namespace
} // namespace pellora
