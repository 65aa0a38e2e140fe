/*
 * Gives the application one Binding to the running engine, through which it reaches the message
 * router, the plug-in services and the view its widgets go into. initialize() has to succeed
 * first, because the other methods work through the engine pointer it stores.
 */
#include "toolkit/binding.h"

#include "toolkit/engine.h"

#include <QVBoxLayout>
#include <QWidget>

#include <stdexcept>

namespace toolkit {

Binding& Binding::initialize()
{
    Engine* engine = Engine::running();
    if (!engine)
        throw std::runtime_error("no engine is running");
    static Binding binding(*engine);
    // The static is constructed only on the first successful call; this assignment lets later
    // calls follow a different engine.
    binding.engine_ = engine;
    return binding;
}

MessageRouter& Binding::router()
{
    return engine_->router();
}

std::shared_ptr<WindowFacility> Binding::windowFacility()
{
    auto facility = engine_->windowFacility();
    if (!facility)
        throw std::runtime_error("no window facility is registered");
    return facility;
}

std::shared_ptr<DisplayService> Binding::displayService()
{
    auto service = engine_->displayService();
    if (!service)
        throw std::runtime_error("no display service is registered");
    return service;
}

void Binding::setSystemOverlayStyle(const SystemOverlayStyle& style)
{
    // No desktop platform has a status bar to style.
    static_cast<void>(style);
}

void Binding::startApplication(std::unique_ptr<QWidget> root)
{
    QWidget& view = engine_->view();
    if (!view.layout()) {
        auto* layout = new QVBoxLayout(&view);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    // addWidget makes the view the parent of root, and a Qt parent deletes its children, so the
    // unique_ptr has to give up ownership.
    view.layout()->addWidget(root.release());
}

} // namespace toolkit
