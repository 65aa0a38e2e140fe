#pragma once

#include "toolkit/toolkit_export.h"

#include <cstdint>
#include <memory>

class QWidget;

namespace toolkit {

class MessageRouter;
class DisplayService;
class Engine;
class WindowFacility;

// The status bar of mobile platforms.
struct SystemOverlayStyle
{
    enum class IconBrightness { Light, Dark };

    std::uint32_t statusBarColour = 0;
    IconBrightness statusBarIconBrightness = IconBrightness::Light;
};

// The application's door to the engine that runs it.
class TOOLKIT_EXPORT Binding final
{
public:
    // Binds to the running engine; must come before any platform service is used. Throws
    // std::runtime_error when no engine runs.
    static Binding& initialize();

    MessageRouter& router();
    // The services native plug-ins published; throw std::runtime_error if none was.
    std::shared_ptr<WindowFacility> windowFacility();
    std::shared_ptr<DisplayService> displayService();

    // Applies to mobile platforms only; desktop platforms have no status bar.
    void setSystemOverlayStyle(const SystemOverlayStyle& style);
    // Makes root the whole content of the engine's view.
    void startApplication(std::unique_ptr<QWidget> root);

private:
    explicit Binding(Engine& engine) : engine_(&engine) {}

    Engine* engine_;
};

} // namespace toolkit
