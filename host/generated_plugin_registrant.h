#pragma once

namespace toolkit {
class PluginRegistry;
}

namespace pellora::host {

// Registers the native plug-ins, in a fixed order, each with the registrar keyed by its class name.
void RegisterGeneratedPlugins(toolkit::PluginRegistry& registry);

} // namespace pellora::host
