/*
 * Checks that SettingsStore keeps its values in a file under the configuration home and copes with
 * missing, partly invalid and damaged content. Each test gets its own PrivateConfig and often
 * builds a second store on the same path, which stands for the next program start. A single bad
 * value falls back by itself, while a file that cannot be parsed is moved aside as a whole.
 */
#include "app/settings/settings_store.h"

#include "tests/support/private_config.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace pellora {
namespace {

using testing::PrivateConfig;

// These are relative to the configuration home, as PrivateConfig's read and write take them; kConf
// names the file that settingsPath() gives in full.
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
    const SettingsStore store(config.settingsPath());
    EXPECT_EQ(store.values(), PelloraSettings{});
    // Reading the defaults must not create the file as a side effect.
    EXPECT_FALSE(QFileInfo::exists(config.settingsPath()));
}

TEST(SettingsStore, WhatIsSetIsReadBackByTheNextStart)
{
    const PrivateConfig config;
    const PelloraSettings expected{true, QPointF(-1280, 340), InterfaceChoice{{"eth0", "wlan0"}}};
    {
        SettingsStore store(config.settingsPath());
        store.setRememberPosition(true);
        // Positions are kept as whole numbers, rounded to the nearest: -1280.4 becomes -1280 and
        // 339.6 becomes 340.
        store.setLastPosition({-1280.4, 339.6});
        store.setInterfaces({{"eth0", "wlan0"}});
        EXPECT_EQ(store.values(), expected);
        // Written at once, not when the store goes.
        EXPECT_EQ(SettingsStore(config.settingsPath()).values(), expected);
    }
    EXPECT_EQ(SettingsStore(config.settingsPath()).values(), expected);

    // An empty choice has to overwrite the stored names; it reads back as automatic.
    SettingsStore(config.settingsPath()).setInterfaces({});
    EXPECT_TRUE(SettingsStore(config.settingsPath()).values().interfaces.automatic());
}

TEST(SettingsStore, OneInterfaceRoundTrips)
{
    const PrivateConfig config;
    // A lone name has no comma to mark it as a list, yet it must come back as a list of one.
    SettingsStore(config.settingsPath()).setInterfaces({{"wg0"}});
    EXPECT_EQ(SettingsStore(config.settingsPath()).values().interfaces, (InterfaceChoice{{"wg0"}}));
}

// Gives 0 when the file cannot be examined, so callers must rule out 0 before comparing.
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
    // Without this check a vanished file would give 0, which differs from before and would let the
    // test pass.
    ASSERT_NE(after, 0u);
    // A replacement is written while the old file still exists, so the two cannot share an inode
    // number; rewriting in place would keep it.
    EXPECT_NE(after, before);
}

TEST(SettingsStore, BadValuesAreIgnoredOneByOne)
{
    const PrivateConfig config;
    // lastX is out of range, and half a position is of no use, so the valid lastY goes with it.
    // The other two settings survive.
    config.write(kConf, "[window]\n"
                        "rememberPosition=true\n"
                        "lastX=70000\n"
                        "lastY=30\n"
                        "[interfaces]\n"
                        "counted=eth0, wlan0\n");
    EXPECT_EQ(SettingsStore(config.settingsPath()).values(),
              (PelloraSettings{true, std::nullopt, InterfaceChoice{{"eth0", "wlan0"}}}));

    // The quotes preserve the trailing space, which makes the interface name invalid and leaves
    // the choice empty. The unreadable boolean falls back to false, while the position is kept.
    config.write(kConf, "[window]\n"
                        "rememberPosition=maybe\n"
                        "lastX=12\n"
                        "lastY=30\n"
                        "[interfaces]\n"
                        "counted=\"eth0 \"\n");
    EXPECT_EQ(SettingsStore(config.settingsPath()).values(), (PelloraSettings{false, QPointF(12, 30), {}}));
}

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
    // An earlier bad file is already there, so the test also shows that the newer damaged one
    // replaces it.
    config.write(kBad, "an older damaged file\n");
    config.write(kConf, GetParam().text);

    ::testing::internal::CaptureStderr();
    // The file is read and the warning printed during construction, so the capture has to enclose
    // this line.
    SettingsStore store(config.settingsPath());
    const std::string warning = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(store.values(), PelloraSettings{});
    EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1) << warning;
    EXPECT_NE(warning.find("pellora.conf.bad"), std::string::npos) << warning;
    EXPECT_EQ(config.read(kBad), GetParam().text);
    // The damaged file was moved, not copied, so the next start finds no file and does not warn
    // again.
    EXPECT_FALSE(QFileInfo::exists(config.settingsPath()));

    // A change writes a fresh file; the damaged one stays as it was.
    store.setRememberPosition(true);
    EXPECT_TRUE(SettingsStore(config.settingsPath()).values().rememberPosition);
    EXPECT_EQ(config.read(kBad), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedSettings,
                         ::testing::Values(Damaged{"UnclosedSection", "[window\nrememberPosition=true\n"},
                                           Damaged{"CutShort", "[window]\nrememberPosition=true\n[interf"}),
                         [](const ::testing::TestParamInfo<Damaged>& info) {
                             // This becomes part of the test's name, so it must be unique and hold
                             // only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace pellora
