/*
 * Turns stored QVariants into checked values, and an interface choice back into a storable one.
 * The parsers look at the variant's type before its content and answer nullopt for what they
 * refuse, so that parseSettings can fall back to a default for that value alone. What
 * storedInterfaces encodes, parseInterfaces decodes.
 */
#include "app/core/settings/setting_values.h"

#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <string_view>

namespace pellora {
namespace {

constexpr int kCoordinateLimit = 32767;

// The bytes the kernel refuses in an interface name: NUL, '/' and white space.
constexpr std::string_view kRefusedInNames("\0/ \t\n\v\f\r", 8);

// A NUL is found too: kRefusedInNames is given its length of 8, so it does not end at its leading
// zero byte.
bool isInterfaceName(const std::string& name)
{
    return !name.empty() && name.find_first_of(kRefusedInNames) == std::string::npos;
}

} // namespace

QString standardSettingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/pellora/pellora.conf");
}

std::string storedText(const QVariant& value)
{
    if (value.typeId() != QMetaType::QString && value.typeId() != QMetaType::Int)
        return {};
    return value.toString().toStdString();
}

std::optional<bool> parseBool(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

std::optional<double> parseCoordinate(const QVariant& value)
{
    if (value.typeId() != QMetaType::Int && value.typeId() != QMetaType::QString)
        return std::nullopt;
    bool ok = false;
    // Going through text gives an int and the INI format's digits one path; "12.5", an empty text
    // or a number too large for int clears ok.
    const int coordinate = value.toString().toInt(&ok);
    if (!ok || coordinate < -kCoordinateLimit || coordinate > kCoordinateLimit)
        return std::nullopt;
    return coordinate;
}

std::optional<int> parseWindowLength(const QVariant& value)
{
    // parseCoordinate already caps the length at 32767, which leaves zero and negatives to refuse.
    const std::optional<double> length = parseCoordinate(value);
    if (!length || *length < 1)
        return std::nullopt;
    return static_cast<int>(*length);
}

std::optional<InterfaceChoice> parseInterfaces(const QVariant& value)
{
    if (!value.isValid())
        return InterfaceChoice{};
    // An empty text yields no names and so the default choice, but an empty name within a list
    // refuses the whole value.
    QStringList names;
    if (value.typeId() == QMetaType::QString)
        names = value.toString().isEmpty() ? QStringList{} : QStringList{value.toString()};
    else if (value.typeId() == QMetaType::QStringList)
        names = value.toStringList();
    else
        return std::nullopt;
    InterfaceChoice choice;
    for (const QString& name : names) {
        // Decoding comes before the check, so "a%2Fb" is refused for its '/', and before the
        // comparison, so "eth0" and "%65th0" count as one name.
        const std::string bytes = QByteArray::fromPercentEncoding(name.toUtf8()).toStdString();
        if (!isInterfaceName(bytes))
            return std::nullopt;
        if (std::find(choice.names.begin(), choice.names.end(), bytes) == choice.names.end())
            choice.names.push_back(bytes);
    }
    return choice;
}

QVariant storedInterfaces(const InterfaceChoice& choice)
{
    if (choice.automatic())
        return QString();
    QStringList names;
    for (const std::string& name : choice.names)
        names.append(QString::fromLatin1(QByteArray::fromStdString(name).toPercentEncoding()));
    return names;
}

} // namespace pellora
