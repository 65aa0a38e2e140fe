/*
 * Serves a key-value map held in memory over a method channel. Registration creates the map and
 * the handler shares ownership of it, so each registration has its own store. Setting and removing
 * check the key before they touch the map.
 */
#include "host/plugins/preferences_store_plugin.h"

#include "toolkit/method_channel.h"
#include "toolkit/plugin_registry.h"

#include <memory>

namespace pellora::host {
namespace {

// Null means either that arguments is no map or that it lacks the name. Otherwise the pointer
// refers into arguments and must not outlive it.
const toolkit::EncodableValue* member(const toolkit::EncodableValue& arguments, const char* name)
{
    const auto* map = std::get_if<toolkit::EncodableMap>(&arguments);
    if (!map)
        return nullptr;
    const auto found = map->find(toolkit::EncodableValue(std::string(name)));
    return found == map->end() ? nullptr : &found->second;
}

toolkit::MethodResponse badArguments()
{
    return toolkit::MethodResponse::error({"bad-arguments", "expected a map with a string \"key\"", {}});
}

toolkit::MethodResponse handle(toolkit::EncodableMap& store, const toolkit::MethodCall& call)
{
    if (call.method == "getAll")
        return toolkit::MethodResponse::success(store);
    if (call.method == "clear") {
        store.clear();
        return toolkit::MethodResponse::success(true);
    }
    const auto* key = member(call.arguments, "key");
    // Tested before the key, so an unknown method is reported as such even when its arguments are
    // malformed.
    if (call.method != "set" && call.method != "remove")
        return toolkit::MethodResponse::notImplemented();
    if (!key || !std::holds_alternative<std::string>(*key))
        return badArguments();
    if (call.method == "remove") {
        store.erase(*key);
        return toolkit::MethodResponse::success(true);
    }
    const auto* value = member(call.arguments, "value");
    // Setting without a value still stores the key, with a default-constructed value.
    store[*key] = value ? *value : toolkit::EncodableValue();
    return toolkit::MethodResponse::success(true);
}

} // namespace

void PreferencesStorePlugin::registerWithRegistrar(toolkit::PluginRegistrar& registrar)
{
    auto store = std::make_shared<toolkit::EncodableMap>();
    toolkit::MethodChannel(registrar.router(), kChannelName)
        .setMethodCallHandler([store](toolkit::MethodCall call) -> QCoro::Task<toolkit::MethodResponse> {
            co_return handle(*store, call);
        });
}

} // namespace pellora::host
