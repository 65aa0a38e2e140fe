#include "host/plugins/display_query_plugin.h"

#include "toolkit/plugin_registry.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <stdexcept>

namespace pellora::host {
namespace {

toolkit::Display toDisplay(const QScreen& screen)
{
    const QRect full = screen.geometry();
    const QRect available = screen.availableGeometry();
    return {screen.name().toStdString(),
            {static_cast<double>(full.width()), static_cast<double>(full.height())},
            toolkit::Point{static_cast<double>(available.x()), static_cast<double>(available.y())},
            toolkit::Size{static_cast<double>(available.width()), static_cast<double>(available.height())},
            screen.devicePixelRatio()};
}

} // namespace

void DisplayQueryPlugin::registerWithRegistrar(toolkit::PluginRegistrar& registrar)
{
    registrar.publishDisplayService(std::make_shared<DisplayQueryPlugin>());
}

QCoro::Task<toolkit::Display> DisplayQueryPlugin::primaryDisplay()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        throw std::runtime_error("no display is connected");
    co_return toDisplay(*primary);
}

QCoro::Task<std::vector<toolkit::Display>> DisplayQueryPlugin::allDisplays()
{
    std::vector<toolkit::Display> displays;
    for (const QScreen* screen : QGuiApplication::screens())
        displays.push_back(toDisplay(*screen));
    co_return displays;
}

QCoro::Task<toolkit::Point> DisplayQueryPlugin::cursorScreenPoint()
{
    const QPoint position = QCursor::pos();
    co_return toolkit::Point{static_cast<double>(position.x()), static_cast<double>(position.y())};
}

} // namespace pellora::host
