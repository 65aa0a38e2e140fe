/*
 * Switches start-at-login on and off inside a private configuration home and checks the desktop
 * entry that results. What setStartsAtLogin writes is read back through startsAtLogin, through the
 * raw text of the entry and, where it is installed, through desktop-file-validate. Each test makes
 * its PrivateConfig first, because autostartPath has to resolve below that home before anything is
 * written.
 */
#include "app/impl/settings/autostart.h"

#include "app/core/settings/autostart_entry.h"
#include "tests/support/private_config.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace pellora {
namespace {

using testing::PrivateConfig;

const QString kEntry = QStringLiteral("autostart/io.pellora.pellora.desktop");

// desktop-file-validate's verdict on the entry at path: its output, empty when valid; nullopt
// when the validator is not installed.
std::optional<QString> validate(const QString& path)
{
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(validator, {path});
    process.waitForFinished(30000);
    const QString output =
        QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
    // Text printed alongside exit code 0 is returned too, so a mere hint fails the callers'
    // comparison with an empty string. The prefix keeps a failure non-empty even when the
    // validator prints nothing.
    return process.exitCode() == 0 ? output.trimmed() : QStringLiteral("failed: ") + output;
}

TEST(Autostart, TickingWritesAValidEntryForTheRunningProgramAndUntickingRemovesIt)
{
    const PrivateConfig config;
    EXPECT_EQ(autostartPath(), config.path(kEntry));
    EXPECT_FALSE(startsAtLogin());

    ASSERT_TRUE(setStartsAtLogin(true));
    EXPECT_TRUE(startsAtLogin());
    const QByteArray entry = config.read(kEntry);
    // The newlines on both sides make each match a whole line: an Exec with quotes or arguments
    // added would not pass.
    EXPECT_TRUE(entry.contains("\nType=Application\n")) << entry.toStdString();
    EXPECT_TRUE(entry.contains("\nName=pellora\n")) << entry.toStdString();
    EXPECT_TRUE(entry.contains("\nExec=" + QCoreApplication::applicationFilePath().toUtf8() + "\n"))
        << entry.toStdString();
    if (const auto verdict = validate(config.path(kEntry))) {
        EXPECT_EQ(*verdict, QString()) << verdict->toStdString();
    }

    ASSERT_TRUE(setStartsAtLogin(false));
    EXPECT_FALSE(startsAtLogin());
    EXPECT_FALSE(QFileInfo::exists(config.path(kEntry)));
    // Unticking when no entry exists still has to report success.
    EXPECT_TRUE(setStartsAtLogin(false));
}

TEST(Autostart, AnEntryWrittenByAnyoneCounts)
{
    const PrivateConfig config;
    // Exec differs from this program's own path, so it is the entry being there that counts, not
    // who wrote it.
    config.write(kEntry, "[Desktop Entry]\nType=Application\nName=pellora\nExec=pellora\n");
    EXPECT_TRUE(startsAtLogin());
}

TEST(Autostart, EntriesForProgramsInAwkwardPlacesAreValid)
{
    const PrivateConfig config;
    // Between them these paths hold a space, a dollar sign, quotes, backticks, a backslash, a
    // percent sign and a non-ASCII letter.
    for (const char* program : {"/opt/my apps/pellora", "/opt/a$b \"c\"/pel`lora`",
                                "/opt/back\\slash/50%/pellora", "/home/j\u00fcrgen/bin/pellora"}) {
        config.write(kEntry, QByteArray::fromStdString(autostartEntry(program)));
        const auto verdict = validate(config.path(kEntry));
        if (!verdict)
            GTEST_SKIP() << "desktop-file-validate is not installed";
        EXPECT_EQ(*verdict, QString()) << program << ": " << verdict->toStdString();
    }
}

} // namespace
} // namespace pellora
