#include "toolkit/engine.h"

#include "toolkit/binary_messenger.h"
#include "toolkit/uncaught_errors.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QTimer>

#include <stdexcept>

namespace toolkit {
namespace {

Engine* runningEngine = nullptr;

using EntrypointLookup = Entrypoint (*)();

} // namespace

EngineProject EngineProject::defaultProject()
{
    const QString directory = QCoreApplication::applicationDirPath();
#if defined(Q_OS_MACOS)
    return {directory + QStringLiteral("/../Frameworks/libpellora_app.dylib")};
#elif defined(Q_OS_WIN)
    return {directory + QStringLiteral("/pellora_app.dll")};
#else
    return {directory + QStringLiteral("/libpellora_app.so")};
#endif
}

Engine::Engine(QWidget& view, QObject* parent)
    : QObject(parent), view_(view), messenger_(std::make_unique<BinaryMessenger>())
{
}

Engine::~Engine()
{
    if (runningEngine == this)
        runningEngine = nullptr;
}

void Engine::run(const EngineProject& project)
{
    QLibrary library(project.libraryPath);
    // The library stays loaded for the life of the process: its code runs until the very end.
    library.setLoadHints(QLibrary::PreventUnloadHint);
    const auto lookup = reinterpret_cast<EntrypointLookup>(library.resolve(project.entrypointSymbol.toUtf8().constData()));
    if (!lookup)
        throw std::runtime_error("cannot load the application: " + library.errorString().toStdString());
    run(lookup());
}

void Engine::run(Entrypoint entry)
{
    // The entry runs once the event loop turns, after the embedder has registered its plug-ins.
    QTimer::singleShot(0, this, [this, entry] {
        runningEngine = this;
        runDetached(entry());
    });
}

Engine* Engine::running()
{
    return runningEngine;
}

} // namespace toolkit
