/*
 * Reads one-line attribute files of a network interface and turns them into its identity or its
 * link speed. Both lookups go through read, which answers a name with a slash, a missing file and
 * an unreadable one alike with an empty array. A failed read of the address or the speed therefore
 * ends as no address or no speed, without an error.
 */
#include "app/core/history/sysfs_interfaces.h"

#include "app/core/history/counter_rules.h"

#include <QFile>

#include <algorithm>

namespace pellora::history {
namespace {

// A name that is one path component: anything else names no interface of the folder.
bool isPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

} // namespace

SysfsInterfaces::SysfsInterfaces(QString root) : root_(std::move(root)) {}

QByteArray SysfsInterfaces::read(const std::string& name, const char* file) const
{
    if (!isPlainName(name))
        return {};
    QFile in(root_ + u'/' + QString::fromStdString(name) + u'/' + QLatin1String(file));
    // Each of these files holds one short line.
    return in.open(QIODevice::ReadOnly) ? in.read(64).trimmed() : QByteArray();
}

InterfaceIdentity SysfsInterfaces::identity(const std::string& name) const
{
    InterfaceIdentity identity{name, {}};
    if (!isPermanentAddress(read(name, "addr_assign_type").toStdString()))
        return identity;
    const QByteArray address = read(name, "address").toLower();
    // True for an empty array as well, so a failed read also leaves the address empty.
    const bool allZero =
        std::all_of(address.begin(), address.end(), [](char c) { return c == '0' || c == ':'; });
    if (!allZero)
        identity.address = address.toStdString();
    return identity;
}

std::optional<double> SysfsInterfaces::linkMegabitsPerSecond(const std::string& name) const
{
    bool ok = false;
    const long long speed = read(name, "speed").toLongLong(&ok);
    // Kernel drivers report -1 for an unknown speed, and empty text leaves ok false.
    return ok && speed > 0 ? std::optional<double>(static_cast<double>(speed)) : std::nullopt;
}

} // namespace pellora::history
