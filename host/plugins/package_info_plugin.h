#pragma once

namespace toolkit {
class PluginRegistrar;
}

namespace pellora::host {

// Answers "getAll" on its channel with the program's name, package and version.
class PackageInfoPlugin final
{
public:
    static constexpr const char* kClassName = "PackageInfoPlugin";
    static constexpr const char* kChannelName = "io.pellora.plugins/package_info";

    static void registerWithRegistrar(toolkit::PluginRegistrar& registrar);
};

} // namespace pellora::host
