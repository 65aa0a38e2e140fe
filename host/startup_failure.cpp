/*
 * Takes over Qt's message handler while pellora starts and turns a fatal message into one line on
 * standard error. Constructing StartUpMessages installs handleStartUpMessage, which holds warnings
 * back until applicationCreated writes them through the earlier handler. The window's first Show
 * event, or else the destructor, leads to end, which puts the earlier handler back. What the
 * handler needs sits in one process-wide state behind a mutex, so only one StartUpMessages may
 * live at a time.
 */
#include "host/startup_failure.h"

#include "toolkit/uncaught_errors.h"

#include <QCoreApplication>
#include <QEvent>
#include <QString>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace pellora::host {
namespace {

// QMessageLogContext only points at its strings, which need not outlive the handler's call, so a
// held message owns copies of them.
struct HeldMessage
{
    QtMsgType type;
    QByteArray file;
    int line;
    QByteArray function;
    QByteArray category;
    QString text;
};

// What StartUpMessages' handler works with; Qt may write messages from any thread.
struct StartUpState
{
    std::mutex mutex;
    QtMessageHandler previous = nullptr;
    bool holding = false;
    std::vector<HeldMessage> held;
};

StartUpState& startUpState()
{
    static StartUpState state;
    return state;
}

// A fatal message's first sentence, which says what went wrong, without the advice and lists after it.
QString firstSentence(const QString& message)
{
    const QString line = message.trimmed().section(u'\n', 0, 0);
    // The space after the full stop matters: "No libfoo.so. Reinstall it." is cut to "No
    // libfoo.so", not at the dot inside the name.
    const qsizetype end = line.indexOf(QStringLiteral(". "));
    return end < 0 ? line : line.left(end);
}

void writeTo(QtMessageHandler handler, const std::vector<HeldMessage>& messages)
{
    for (const HeldMessage& message : messages) {
        const QMessageLogContext context(message.file.constData(), message.line, message.function.constData(),
                                         message.category.constData());
        handler(message.type, context, message.text);
    }
}

void handleStartUpMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    StartUpState& state = startUpState();
    std::unique_lock lock(state.mutex);
    if (type == QtFatalMsg) {
        QString reason = firstSentence(message);
        if (!state.held.empty())
            reason += QStringLiteral(" (%1)").arg(state.held.back().text);
        printStartUpFailure(reason);
        std::fflush(stderr);
        // Qt aborts once this returns, and whatever it was making is half made: nothing more may run.
        std::_Exit(1);
    }
    if (state.holding && (type == QtWarningMsg || type == QtCriticalMsg)) {
        state.held.push_back({type, context.file, context.line, context.function, context.category, message});
        return;
    }
    const QtMessageHandler previous = state.previous;
    lock.unlock();
    previous(type, context, message);
}

} // namespace

void printStartUpFailure(const QString& reason)
{
    const QString line = QStringLiteral("pellora could not start: %1\n").arg(reason.simplified());
    std::fputs(line.toLocal8Bit().constData(), stderr);
}

void printStartUpFailure(const std::exception_ptr& error)
{
    printStartUpFailure(
        QString::fromLocal8Bit(toolkit::describeError(error).value_or("an error of unknown type")));
}

void endFailedStartUp(const std::exception_ptr& error)
{
    printStartUpFailure(error);
    // Does nothing unless the event loop is running, so this has to be called from within it.
    QCoreApplication::exit(1);
}

StartUpMessages::StartUpMessages()
{
    StartUpState& state = startUpState();
    // Held across the install: a message another thread writes at that moment waits until previous
    // is set, instead of being passed on to a null handler.
    const std::lock_guard lock(state.mutex);
    state.holding = true;
    state.previous = qInstallMessageHandler(handleStartUpMessage);
}

StartUpMessages::~StartUpMessages()
{
    end();
}

void StartUpMessages::applicationCreated()
{
    StartUpState& state = startUpState();
    std::unique_lock lock(state.mutex);
    state.holding = false;
    // Taken out under the mutex and written after it. When end calls this a second time, nothing
    // is left to write.
    const std::vector<HeldMessage> held = std::exchange(state.held, {});
    lock.unlock();
    writeTo(state.previous, held);
}

void StartUpMessages::endWhenShown(QWidget& window)
{
    // A window already visible has had its Show event, so waiting for one would leave the handler
    // installed.
    if (window.isVisible())
        end();
    else
        window.installEventFilter(this);
}

bool StartUpMessages::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        watched->removeEventFilter(this);
        end();
    }
    return false;
}

void StartUpMessages::end()
{
    // Reached from the event filter and again from the destructor; a second pass would put the
    // earlier handler over any installed since.
    if (ended_)
        return;
    ended_ = true;
    applicationCreated();
    qInstallMessageHandler(startUpState().previous);
}

} // namespace pellora::host
