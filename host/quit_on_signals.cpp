/*
 * Turns termination signals into a quit of the Qt event loop: the handler writes one byte to a
 * socket pair, and a notifier on the other end quits from within the loop. The application object
 * must exist first, as it becomes the notifier's parent.
 */
#include "host/quit_on_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <array>
#include <cerrno>

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pellora::host {
namespace {

// The handler's end of the pair, and the loop's.
int wakeWriter = -1;
int wakeReader = -1;

void wakeLoop(int)
{
    // The signal may interrupt code that is about to read errno, which write can overwrite.
    const int saved = errno;
    const char byte = 0;
    // A full buffer already holds a wake-up.
    [[maybe_unused]] const ssize_t written = ::write(wakeWriter, &byte, 1);
    errno = saved;
}

} // namespace

void quitOnSignals()
{
    std::array<int, 2> ends{};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends.data()) != 0)
        return;
    wakeWriter = ends[0];
    wakeReader = ends[1];
    auto* notifier = new QSocketNotifier(wakeReader, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        // The reading end does not block, so the loop ends once the buffer is drained; bytes left
        // behind would activate the notifier again.
        std::array<char, 16> bytes{};
        while (::read(wakeReader, bytes.data(), bytes.size()) > 0) {
        }
        QCoreApplication::quit();
    });
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        struct sigaction action = {};
        struct sigaction previous = {};
        action.sa_handler = wakeLoop;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        // A signal ignored at start, as SIGHUP is under nohup, stays ignored.
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN)
            ::sigaction(signal, &action, nullptr);
    }
}

} // namespace pellora::host
