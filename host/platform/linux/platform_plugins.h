#pragma once

#include <QByteArray>
#include <QStringList>

namespace pellora::host {

// The folders Qt looks in for its platform plug-ins, in its order: QT_QPA_PLATFORM_PLUGIN_PATH, then
// platforms/ in each of its library paths (QT_PLUGIN_PATH and where Qt was installed).
QStringList platformPluginDirectories();

// Whether one of the plug-ins in directories offers the platform called name ("xcb", "wayland",
// "wayland-egl"): what it declares, read as Qt reads it, without loading the plug-in.
bool platformPluginInstalled(const QByteArray& name, const QStringList& directories);

} // namespace pellora::host
