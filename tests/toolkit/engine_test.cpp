/*
 * Tests how the engine finds its app library and where a failing entry's exception ends up. The
 * library tests call run with an AppLibrary and read the message of the exception it throws. The
 * entry tests go through runFailingEntry, which varies two things, whether the view is shown and
 * whether a handler is set, and reports which way the error came out.
 */
#include "toolkit/engine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <stdexcept>

namespace toolkit {
namespace {

QCoro::Task<> failingEntry()
{
    throw std::runtime_error("the window could not be prepared");
    // Not reached, but it makes this function a coroutine, so the exception travels in the task
    // instead of leaving the call itself.
    co_return;
}

QString messageOf(const std::exception_ptr& error)
{
    // An exception_ptr can be read only by rethrowing it; an exception not derived from
    // std::exception would pass through to the caller.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        return QString::fromLocal8Bit(exception.what());
    }
}

TEST(AppLibrary, LooksBesideTheProgramThenInTheInstalledLayout)
{
    const AppLibrary app = AppLibrary::standardLocations();
    const QString bin = QCoreApplication::applicationDirPath();
    // The name is the App library's own: the build puts it beside the program.
    EXPECT_TRUE(QFileInfo::exists(QDir(bin).filePath(app.libraryName))) << app.libraryName.toStdString();
    // The order matters, as the program's own directory must come first. cleanPath folds any ".."
    // in the installed path, so the strings compare equal only if the engine's side is folded too.
    EXPECT_EQ(app.libraryDirectories,
              (QStringList{bin, QDir::cleanPath(bin + QStringLiteral("/" PELLORA_APP_LIBRARY_DIR))}));
}

TEST(Engine, WithoutTheLibraryNamesEveryDirectoryItLookedIn)
{
    QTemporaryDir first;
    QTemporaryDir second;
    QWidget view;
    Engine engine(view);
    try {
        engine.run(AppLibrary{QStringLiteral("libmissing.so"), {first.path(), second.path()}});
        FAIL() << "ran without its library";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(QString::fromLocal8Bit(error.what()),
                  QStringLiteral("cannot find libmissing.so in %1 or %2").arg(first.path(), second.path()));
    }
}

TEST(Engine, LoadsTheLibraryFromTheFirstDirectoryThatHoldsIt)
{
    QTemporaryDir empty;
    QTemporaryDir holding;
    // A file that is no library: found, so the engine tries to load it there and says why it cannot.
    QFile notALibrary(holding.filePath(QStringLiteral("libapp.so")));
    // Opening for writing creates the file, and closing leaves it on disk, empty.
    ASSERT_TRUE(notALibrary.open(QIODevice::WriteOnly));
    notALibrary.close();
    QWidget view;
    Engine engine(view);
    try {
        engine.run(AppLibrary{QStringLiteral("libapp.so"), {empty.path(), holding.path()}});
        FAIL() << "ran a file that is no library";
    } catch (const std::runtime_error& error) {
        const QString message = QString::fromLocal8Bit(error.what());
        EXPECT_TRUE(message.startsWith(QStringLiteral("cannot load"))) << error.what();
        // Naming the second directory shows that the search went past the empty first one.
        EXPECT_TRUE(message.contains(holding.path())) << error.what();
    }
}

struct EntryFailure
{
    bool handled = false;
    // The exception's own text if the handler ran, otherwise everything captured from stderr.
    QString message;
};

// Runs the failing entry in an engine whose view is shown or not, and waits until it has failed.
EntryFailure runFailingEntry(bool viewShown, bool withHandler)
{
    QWidget view;
    if (viewShown)
        view.show();
    Engine engine(view);
    EntryFailure failure;
    if (withHandler) {
        engine.setStartFailureHandler([&](const std::exception_ptr& error) {
            failure.handled = true;
            failure.message = messageOf(error);
        });
    }
    ::testing::internal::CaptureStderr();
    engine.run(&failingEntry);
    // Runs the event loop until this engine is the running one, or until Qt's default timeout
    // passes.
    const bool ran = QTest::qWaitFor([&] { return Engine::running() == &engine; });
    // Ends the capture, which must happen before the next call, as GoogleTest allows one stderr
    // capture at a time.
    const QString reported = QString::fromStdString(::testing::internal::GetCapturedStderr());
    EXPECT_TRUE(ran);
    if (!failure.handled)
        failure.message = reported;
    return failure;
}

TEST(Engine, AnEntryFailingBeforeTheWindowShowsGoesToTheStartFailureHandler)
{
    const EntryFailure failure = runFailingEntry(false, true);
    EXPECT_TRUE(failure.handled);
    EXPECT_EQ(failure.message, QStringLiteral("the window could not be prepared"));
}

TEST(Engine, AnEntryFailingOnceTheWindowIsVisibleIsReportedAsUncaught)
{
    // A handler is set here too, so the visible view alone keeps the error from it.
    const EntryFailure failure = runFailingEntry(true, true);
    EXPECT_FALSE(failure.handled);
    // The category prefix and the line end come from Qt's default message format, so a
    // QT_MESSAGE_PATTERN in the environment would change this text.
    EXPECT_EQ(failure.message,
              QStringLiteral("pellora.startup: Unhandled exception: the window could not be prepared\n"));
}

TEST(Engine, WithoutAHandlerAFailingEntryIsReportedAsUncaught)
{
    // The view stays hidden as in the handled case, so only the absent handler makes the
    // difference.
    const EntryFailure failure = runFailingEntry(false, false);
    EXPECT_FALSE(failure.handled);
    EXPECT_EQ(failure.message,
              QStringLiteral("pellora.startup: Unhandled exception: the window could not be prepared\n"));
}

} // namespace
} // namespace toolkit
