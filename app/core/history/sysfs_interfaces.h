#pragma once

#include "app/core/history/usage_types.h"

#include <QString>

#include <optional>
#include <string>

namespace pellora::history {

// What the system's folder of network interfaces (/sys/class/net) tells of one: how the history
// knows it, and how fast its link is. Read afresh on each call.
class SysfsInterfaces final
{
public:
    explicit SysfsInterfaces(QString root = QStringLiteral("/sys/class/net"));

    // The interface's permanent hardware address with its name, or its name alone where it has
    // none (no address, all zeros, or one that is random, stolen or set).
    InterfaceIdentity identity(const std::string& name) const;
    // Megabits per second from NAME/speed; nullopt where it is unknown (wireless, link down).
    std::optional<double> linkMegabitsPerSecond(const std::string& name) const;

private:
    QByteArray read(const std::string& name, const char* file) const;

    QString root_;
};

} // namespace pellora::history
