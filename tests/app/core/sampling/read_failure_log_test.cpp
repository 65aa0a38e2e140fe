/*
 * Checks that a run of failed counter reads is logged once when it starts and once, with its
 * length, when a read succeeds again. The message catcher is set up before the log, and each
 * take() empties it, so an expectation sees just the lines added since the one before.
 */
#include "app/core/sampling/read_failure_log.h"

#include "tests/support/logged_messages.h"

#include <gtest/gtest.h>

namespace pellora {
namespace {

const QString kFailing = QStringLiteral(
    "pellora.sampling: the network counters could not be read; the panel keeps its last rates");

QString readAgain(int failures)
{
    return QStringLiteral("pellora.sampling: the network counters are read again, after %1 failed reads")
        .arg(failures);
}

TEST(ReadFailureLog, ARunOfFailuresIsOneLineAtItsStartAndOneAtItsEnd)
{
    testing::LoggedMessages messages;
    ReadFailureLog log;
    for (int read = 0; read < 3; ++read)
        log.noteFailure();
    EXPECT_EQ(messages.take(), QStringList{kFailing});
    log.noteSuccess();
    // This second success finds no run to close and must add no line. The count starts over as
    // well, so the next run reports 1 and not 4.
    log.noteSuccess();
    EXPECT_EQ(messages.take(), QStringList{readAgain(3)});
    log.noteFailure();
    EXPECT_EQ(messages.take(), QStringList{kFailing});
    log.noteSuccess();
    EXPECT_EQ(messages.take(), QStringList{readAgain(1)});
}

TEST(ReadFailureLog, ReadsThatSucceedSayNothing)
{
    testing::LoggedMessages messages;
    ReadFailureLog log;
    log.noteSuccess();
    log.noteSuccess();
    EXPECT_EQ(messages.take(), QStringList{});
}

} // namespace
} // namespace pellora
