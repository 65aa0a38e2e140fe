#include "host/platform/linux/display_reachability.h"

#include "host/platform/linux/platform_plugins.h"
#include "host/platform/linux/wayland_probe.h"

#include <xcb/xcb.h>

namespace pellora::host {
namespace {

// Long enough for a compositor on a busy machine, short enough that a silent one delays the fall
// back to X11 by little.
constexpr std::chrono::milliseconds kWaylandAnswerTimeout{2000};

bool x11Reachable(const QByteArray& display)
{
    if (display.isEmpty())
        return false;
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    const bool reached = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reached;
}

bool waylandReachable(const QByteArray& display)
{
    return !display.isEmpty() &&
           waylandCompositorAnswers(waylandSocketPath(display, qgetenv("XDG_RUNTIME_DIR")),
                                    kWaylandAnswerTimeout);
}

// X11 and Wayland need their display to answer; any other platform needs none.
bool displayAnswers(const QByteArray& name, const SessionEnvironment& environment,
                    const DisplayProbes& probes)
{
    if (name == "xcb")
        return probes.x11(environment.display);
    if (name.startsWith("wayland"))
        return probes.wayland(environment.waylandDisplay);
    return true;
}

} // namespace

std::optional<QByteArray> startablePlatform(const SessionEnvironment& environment,
                                            const DisplayProbes& probes)
{
    for (const QByteArray& platform : platformsToTry(environment)) {
        const QByteArray name = platform.split(':').constFirst().trimmed();
        if (!name.isEmpty() && probes.plugin(name) && displayAnswers(name, environment, probes))
            return platform.trimmed();
    }
    return std::nullopt;
}

DisplayProbes systemDisplayProbes()
{
    const QStringList directories = platformPluginDirectories();
    return {[directories](const QByteArray& name) { return platformPluginInstalled(name, directories); },
            x11Reachable, waylandReachable};
}

} // namespace pellora::host
