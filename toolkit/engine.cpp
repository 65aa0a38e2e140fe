/*
 * Finds the application library on disk, resolves the symbol that hands out its entry and starts
 * that coroutine from the event loop. Both run() overloads end in the one taking an Entrypoint,
 * which marks the engine as running and passes the entry to runEntry(). An exception that ends the
 * entry goes to the start-failure handler or to the uncaught-error report. The file-wide pointer
 * lets a static call attach further tasks to the same error path.
 */
#include "toolkit/engine.h"

#include "toolkit/logging.h"
#include "toolkit/message_router.h"
#include "toolkit/uncaught_errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <stdexcept>

namespace toolkit {
namespace {

// Set when an entry starts, not when run() is called; an engine that starts later replaces it.
Engine* runningEngine = nullptr;

using EntrypointLookup = Entrypoint (*)();

} // namespace

AppLibrary AppLibrary::standardLocations()
{
    const QString directory = QCoreApplication::applicationDirPath();
    const QString name = QStringLiteral(PELLORA_APP_LIBRARY_NAME);
#if defined(Q_OS_MACOS)
    return {name, {QDir::cleanPath(directory + QStringLiteral("/../Frameworks"))}};
#elif defined(Q_OS_WIN)
    return {name, {directory}};
#else
    return {name, {directory, QDir::cleanPath(directory + QStringLiteral("/" PELLORA_APP_LIBRARY_DIR))}};
#endif
}

Engine::Engine(QWidget& view, QObject* parent)
    : QObject(parent), view_(view), router_(std::make_unique<MessageRouter>())
{
}

Engine::~Engine()
{
    // Another engine may have started since, and its registration has to survive this destructor.
    if (runningEngine == this)
        runningEngine = nullptr;
}

void Engine::run(const AppLibrary& app)
{
    const QStringList& directories = app.libraryDirectories;
    const auto found = std::find_if(directories.begin(), directories.end(), [&](const QString& directory) {
        return QFileInfo::exists(QDir(directory).filePath(app.libraryName));
    });
    if (found == directories.end()) {
        const QString where = directories.join(QStringLiteral(" or "));
        throw std::runtime_error(
            QStringLiteral("cannot find %1 in %2").arg(app.libraryName, where).toStdString());
    }
    QLibrary library(QDir(*found).filePath(app.libraryName));
    // The library stays loaded for the life of the process: its code runs until the very end.
    library.setLoadHints(QLibrary::PreventUnloadHint);
    const auto lookup =
        reinterpret_cast<EntrypointLookup>(library.resolve(app.entrypointSymbol.toUtf8().constData()));
    // resolve() loads the library on demand, so null covers both a failed load and a missing
    // symbol.
    if (!lookup)
        throw std::runtime_error("cannot load the application: " + library.errorString().toStdString());
    run(lookup());
}

void Engine::run(Entrypoint entry)
{
    // The entry runs once the event loop turns, after the embedder has registered its plug-ins.
    QTimer::singleShot(0, this, [this, entry] {
        runningEngine = this;
        runDetached(runEntry(entry(), this));
    });
}

// Static and given a QPointer because the coroutine can outlast the engine: the pointer turns null
// on destruction, and the error is then reported without touching the engine.
QCoro::Task<> Engine::runEntry(QCoro::Task<> entry, QPointer<Engine> engine)
{
    std::exception_ptr failure;
    try {
        co_await std::move(entry);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    if (engine)
        engine->entryFailed(failure);
    else
        reportUncaughtError(failure, lcStartup());
}

void Engine::entryFailed(const std::exception_ptr& error) const
{
    if (startFailureHandler_ && !view_.window()->isVisible())
        startFailureHandler_(error);
    else
        reportUncaughtError(error, lcStartup());
}

Engine* Engine::running()
{
    return runningEngine;
}

void Engine::runDetachedFromEntry(QCoro::Task<> task)
{
    runDetached(runEntry(std::move(task), runningEngine));
}

} // namespace toolkit
