/*
 * Answers display queries from Qt's screens and cursor, and publishes itself as the toolkit's
 * display service. It keeps no state, so a call reads Qt's values afresh.
 */
#include "host/plugins/display_query_plugin.h"

#include "toolkit/plugin_registry.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <stdexcept>

namespace pellora::host {
namespace {

// The position is that of the available area, not the screen's: a 1920x1080 screen at the origin
// with a 30 pixel bar on top gives size 1920x1080, position (0, 30) and available size 1920x1050.
toolkit::Display toDisplay(const QScreen& screen)
{
    const QRect full = screen.geometry();
    const QRect available = screen.availableGeometry();
    return {screen.name().toStdString(), QSizeF(full.size()), QPointF(available.topLeft()),
            QSizeF(available.size()), screen.devicePixelRatio()};
}

} // namespace

void DisplayQueryPlugin::registerWithRegistrar(toolkit::PluginRegistrar& registrar)
{
    registrar.publishDisplayService(std::make_shared<DisplayQueryPlugin>());
}

QCoro::Task<toolkit::Display> DisplayQueryPlugin::primaryDisplay()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    // The exception is kept in the task and reaches the caller that awaits it; allDisplays returns
    // an empty list instead.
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

QCoro::Task<QPointF> DisplayQueryPlugin::cursorScreenPoint()
{
    co_return QPointF(QCursor::pos());
}

} // namespace pellora::host
