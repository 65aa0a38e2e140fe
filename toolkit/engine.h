#pragma once

#include "toolkit/toolkit_export.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>

class QWidget;

namespace toolkit {

class MessageRouter;
class DisplayService;
class WindowFacility;

// The application's entry: asynchronous, argument-less, run once on the event loop.
using Entrypoint = QCoro::Task<> (*)();

// Where the engine finds the application library and the C symbol that hands out its entry.
struct TOOLKIT_EXPORT AppLibrary
{
    QString libraryName;
    // Searched in order; the first that holds libraryName is loaded.
    QStringList libraryDirectories;
    QString entrypointSymbol = QStringLiteral("toolkit_app_entrypoint");

    // The App library beside the executable (a build tree), then where an install puts it
    // (PELLORA_APP_LIBRARY_DIR relative to the executable: ../lib/pellora or
    // ../lib/<multiarch>/pellora); in Frameworks/ of a macOS bundle.
    static AppLibrary standardLocations();
};

// What becomes of an error that ends the entry while its view's window is not visible.
using StartFailureHandler = std::function<void(const std::exception_ptr&)>;

// Runs the application: loads its library, then calls its entry once on the event loop. Owns the
// router and the services native plug-ins publish.
class TOOLKIT_EXPORT Engine final : public QObject
{
    Q_OBJECT

public:
    explicit Engine(QWidget& view, QObject* parent = nullptr);
    ~Engine() override;

    // Loads the app library and schedules its entry; throws std::runtime_error naming where it
    // looked if no directory holds the library, or saying why it could not be loaded.
    void run(const AppLibrary& app);
    // Schedules entry directly, for embedders that link the application in.
    void run(Entrypoint entry);

    // The engine whose entry is running, or nullptr before any has started.
    static Engine* running();
    // Runs task without awaiting it, as a part of the running engine's entry: an error it throws is
    // handled as one that ends the entry. With no engine running it is reported as uncaught.
    static void runDetachedFromEntry(QCoro::Task<> task);

    MessageRouter& router() { return *router_; }
    QWidget& view() { return view_; }
    std::shared_ptr<WindowFacility> windowFacility() const { return windowFacility_; }
    std::shared_ptr<DisplayService> displayService() const { return displayService_; }
    void setWindowFacility(std::shared_ptr<WindowFacility> facility)
    {
        windowFacility_ = std::move(facility);
    }
    void setDisplayService(std::shared_ptr<DisplayService> service) { displayService_ = std::move(service); }
    // Without a handler, or once the window is visible, an error from the entry is reported as
    // uncaught, as any other.
    void setStartFailureHandler(StartFailureHandler handler) { startFailureHandler_ = std::move(handler); }

private:
    static QCoro::Task<> runEntry(QCoro::Task<> entry, QPointer<Engine> engine);
    void entryFailed(const std::exception_ptr& error) const;

    QWidget& view_;
    std::unique_ptr<MessageRouter> router_;
    std::shared_ptr<WindowFacility> windowFacility_;
    std::shared_ptr<DisplayService> displayService_;
    StartFailureHandler startFailureHandler_;
};

} // namespace toolkit
