#pragma once

#include "toolkit/plugin_registry.h"
#include "toolkit/toolkit_export.h"

#include <QWidget>

#include <map>
#include <memory>

namespace toolkit {

class Engine;

// The view that embeds the application: creating it creates the engine, which loads the
// application library and runs its entry once the event loop turns. It is also the plug-in registry.
class TOOLKIT_EXPORT ViewController final : public QWidget, public PluginRegistry
{
    Q_OBJECT

public:
    ViewController();
    ~ViewController() override;

    PluginRegistrar& registrarForPlugin(const QString& pluginKey) override;
    Engine& engine() { return *engine_; }

private:
    class Registrar;

    Engine* engine_;
    std::map<QString, std::unique_ptr<Registrar>> registrars_;
};

} // namespace toolkit
