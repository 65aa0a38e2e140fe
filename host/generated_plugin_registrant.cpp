/*
 * Registers the host's four plugins with a toolkit registry, each through a registrar requested
 * under that plugin's own class name.
 */
#include "host/generated_plugin_registrant.h"

#include "host/plugins/display_query_plugin.h"
#include "host/plugins/package_info_plugin.h"
#include "host/plugins/preferences_store_plugin.h"
#include "host/plugins/window_management_plugin.h"
#include "toolkit/plugin_registry.h"

namespace pellora::host {
namespace {

// Plugin needs a static registerWithRegistrar and a Latin-1 kClassName; a type lacking either does
// not compile here.
template <typename Plugin> void registerPlugin(toolkit::PluginRegistry& registry)
{
    Plugin::registerWithRegistrar(registry.registrarForPlugin(QString::fromLatin1(Plugin::kClassName)));
}

} // namespace

void RegisterGeneratedPlugins(toolkit::PluginRegistry& registry)
{
    registerPlugin<PackageInfoPlugin>(registry);
    registerPlugin<DisplayQueryPlugin>(registry);
    registerPlugin<PreferencesStorePlugin>(registry);
    registerPlugin<WindowManagementPlugin>(registry);
}

} // namespace pellora::host
