/*
 * Registers a channel handler that answers one method with a small map of strings; other methods
 * get the not-implemented response.
 */
#include "host/plugins/package_info_plugin.h"

#include "toolkit/method_channel.h"
#include "toolkit/plugin_registry.h"

#include <QCoreApplication>

namespace pellora::host {
namespace {

toolkit::EncodableMap packageInfo()
{
    // Every value is a string, the build number included. The map is built anew for each call, so
    // appName follows the application name as it is set at that moment.
    return {
        {std::string("appName"), QCoreApplication::applicationName().toStdString()},
        {std::string("packageName"), std::string("io.pellora.pellora")},
        {std::string("version"), std::string(PELLORA_VERSION)},
        {std::string("buildNumber"), std::string("1")},
    };
}

} // namespace

void PackageInfoPlugin::registerWithRegistrar(toolkit::PluginRegistrar& registrar)
{
    toolkit::MethodChannel(registrar.router(), kChannelName)
        .setMethodCallHandler([](toolkit::MethodCall call) -> QCoro::Task<toolkit::MethodResponse> {
            if (call.method == "getAll")
                co_return toolkit::MethodResponse::success(packageInfo());
            co_return toolkit::MethodResponse::notImplemented();
        });
}

} // namespace pellora::host
