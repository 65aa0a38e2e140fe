#pragma once

#include <QByteArray>

#include <chrono>

namespace pellora::host {

// Where libwayland-client looks for the compositor that WAYLAND_DISPLAY names: a relative name is a
// socket in the runtime directory.
QByteArray waylandSocketPath(const QByteArray& display, const QByteArray& runtimeDirectory);

// Whether a Wayland compositor answers on the Unix socket at path within timeout: it takes the
// connection and replies to a display sync, the round trip a client makes first. A socket file that
// refuses connections, or one that takes them and stays silent, does not answer.
bool waylandCompositorAnswers(const QByteArray& path, std::chrono::milliseconds timeout);

} // namespace pellora::host
