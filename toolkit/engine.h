#pragma once

#include "toolkit/toolkit_export.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace toolkit {

class BinaryMessenger;
class DisplayService;
class WindowFacility;

// The application's entry: asynchronous, argument-less, run once on the event loop.
using Entrypoint = QCoro::Task<> (*)();

// Where the engine finds the application library and the C symbol that hands out its entry.
struct TOOLKIT_EXPORT EngineProject
{
    QString libraryPath;
    QString entrypointSymbol = QStringLiteral("toolkit_app_entrypoint");

    // The App library beside the executable (in Frameworks/ of a macOS bundle).
    static EngineProject defaultProject();
};

// Runs the application: loads its library, then calls its entry once on the event loop. Owns the
// messenger and the services native plug-ins publish.
class TOOLKIT_EXPORT Engine final : public QObject
{
    Q_OBJECT

public:
    explicit Engine(QWidget& view, QObject* parent = nullptr);
    ~Engine() override;

    // Loads project's library and schedules its entry; throws std::runtime_error if it cannot load.
    void run(const EngineProject& project);
    // Schedules entry directly, for embedders that link the application in.
    void run(Entrypoint entry);

    // The engine whose entry is running, or nullptr before any has started.
    static Engine* running();

    BinaryMessenger& messenger() { return *messenger_; }
    QWidget& view() { return view_; }
    std::shared_ptr<WindowFacility> windowFacility() const { return windowFacility_; }
    std::shared_ptr<DisplayService> displayService() const { return displayService_; }
    void setWindowFacility(std::shared_ptr<WindowFacility> facility) { windowFacility_ = std::move(facility); }
    void setDisplayService(std::shared_ptr<DisplayService> service) { displayService_ = std::move(service); }

private:
    QWidget& view_;
    std::unique_ptr<BinaryMessenger> messenger_;
    std::shared_ptr<WindowFacility> windowFacility_;
    std::shared_ptr<DisplayService> displayService_;
};

} // namespace toolkit
