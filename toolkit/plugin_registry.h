#pragma once

#include <QString>

#include <memory>

class QWidget;

namespace toolkit {

class MessageRouter;
class DisplayService;
class WindowFacility;

// What a native plug-in gets to register itself with.
class PluginRegistrar
{
public:
    virtual ~PluginRegistrar() = default;

    virtual MessageRouter& router() = 0;
    // The view the engine draws into; its window() is the native window.
    virtual QWidget& view() = 0;
    virtual void publishWindowFacility(std::shared_ptr<WindowFacility> facility) = 0;
    virtual void publishDisplayService(std::shared_ptr<DisplayService> service) = 0;
};

class PluginRegistry
{
public:
    virtual ~PluginRegistry() = default;

    // The registrar for one plug-in, keyed by its class name.
    virtual PluginRegistrar& registrarForPlugin(const QString& pluginKey) = 0;
};

} // namespace toolkit
