#include "host/startup_failure.h"

#include "toolkit/logging.h"

#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

namespace pellora::host {
namespace {

QStringList written;
// The category of each message in written.
QStringList writtenCategories;

void keepMessage(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    written.append(message);
    writtenCategories.append(QString::fromUtf8(context.category));
}

QtMessageHandler currentHandler()
{
    const QtMessageHandler current = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(current);
    return current;
}

// Qt's messages go to keepMessage, as they would to Qt's own handler, until the test ends.
class StartUpMessagesTest : public ::testing::Test
{
protected:
    StartUpMessagesTest() : outer_(qInstallMessageHandler(keepMessage))
    {
        written.clear();
        writtenCategories.clear();
    }
    ~StartUpMessagesTest() override { qInstallMessageHandler(outer_); }

    QtMessageHandler outer_;
};

TEST_F(StartUpMessagesTest, WarningsWaitUntilTheApplicationExists)
{
    StartUpMessages messages;
    qWarning("first");
    qCritical("second");
    EXPECT_TRUE(written.isEmpty());
    messages.applicationCreated();
    EXPECT_EQ(written, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    qWarning("third");
    EXPECT_EQ(written.size(), 3);
}

// The App's and the toolkit's diagnostics are held like Qt's and keep their category.
TEST_F(StartUpMessagesTest, ACategorisedWarningIsHeldAndWrittenWithItsCategory)
{
    StartUpMessages messages;
    qCWarning(toolkit::lcStartup, "held");
    EXPECT_TRUE(written.isEmpty());
    messages.applicationCreated();
    qCWarning(toolkit::lcStartup, "after");
    EXPECT_EQ(written, (QStringList{QStringLiteral("held"), QStringLiteral("after")}));
    EXPECT_EQ(writtenCategories,
              (QStringList{QStringLiteral("pellora.startup"), QStringLiteral("pellora.startup")}));
}

TEST_F(StartUpMessagesTest, QtsHandlingComesBackWhenTheWindowFirstShows)
{
    StartUpMessages messages;
    messages.applicationCreated();
    QWidget window;
    messages.endWhenShown(window);
    EXPECT_NE(currentHandler(), &keepMessage);
    window.show();
    EXPECT_EQ(currentHandler(), &keepMessage);
}

TEST_F(StartUpMessagesTest, QtsHandlingComesBackWhenStartUpEndsEarly)
{
    {
        StartUpMessages messages;
        qWarning("held");
    }
    EXPECT_EQ(written, QStringList{QStringLiteral("held")});
    EXPECT_EQ(currentHandler(), &keepMessage);
}

using StartUpMessagesDeathTest = StartUpMessagesTest;

// Qt's fatal message comes with advice and a list on further lines; the warning before it says why.
// The line is the last the program writes (the test program may write others before it).
TEST_F(StartUpMessagesDeathTest, AFatalMessageEndsWithOneLineOfPellorasOwn)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            StartUpMessages messages;
            qWarning("Could not find the thing \"x\"");
            qFatal("Nothing could be made. Reinstalling may fix this.\n\nAvailable: a, b.\n");
        },
        ::testing::ExitedWithCode(1),
        "(^|\n)pellora could not start: Nothing could be made \\(Could not find the thing \"x\"\\)\n$");
}

TEST_F(StartUpMessagesDeathTest, AFatalMessageBeforeTheWindowShowsEndsTheSameWay)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            StartUpMessages messages;
            messages.applicationCreated();
            qFatal("Lost the display");
        },
        ::testing::ExitedWithCode(1), "(^|\n)pellora could not start: Lost the display\n$");
}

} // namespace
} // namespace pellora::host
