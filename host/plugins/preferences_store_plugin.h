#pragma once

namespace toolkit {
class PluginRegistrar;
}

namespace pellora::host {

// A key-value store on its channel: "getAll", "set" {key, value}, "remove" {key}, "clear". Values live
// as long as the process; nothing is written to disk.
class PreferencesStorePlugin final
{
public:
    static constexpr const char* kClassName = "PreferencesStorePlugin";
    static constexpr const char* kChannelName = "io.pellora.plugins/preferences";

    static void registerWithRegistrar(toolkit::PluginRegistrar& registrar);
};

} // namespace pellora::host
