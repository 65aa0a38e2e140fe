/*
 * Starts the engine during construction and hands each plug-in key its own registrar, which
 * forwards to that one shared engine.
 */
#include "toolkit/view_controller.h"

#include "toolkit/engine.h"

namespace toolkit {

class ViewController::Registrar final : public PluginRegistrar
{
public:
    explicit Registrar(Engine& engine) : engine_(engine) {}

    MessageRouter& router() override { return engine_.router(); }
    QWidget& view() override { return engine_.view(); }
    void publishWindowFacility(std::shared_ptr<WindowFacility> facility) override
    {
        engine_.setWindowFacility(std::move(facility));
    }
    void publishDisplayService(std::shared_ptr<DisplayService> service) override
    {
        engine_.setDisplayService(std::move(service));
    }

private:
    Engine& engine_;
};

ViewController::ViewController() : engine_(new Engine(*this, this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    engine_->run(AppLibrary::standardLocations());
}

// Defaulted here, where Registrar is a complete type, because destroying the unique_ptrs in
// registrars_ needs its definition.
ViewController::~ViewController() = default;

PluginRegistrar& ViewController::registrarForPlugin(const QString& pluginKey)
{
    // A new key inserts a null pointer, filled just below; a repeated key gets the same registrar
    // back.
    auto& registrar = registrars_[pluginKey];
    if (!registrar)
        registrar = std::make_unique<Registrar>(*engine_);
    return *registrar;
}

} // namespace toolkit
