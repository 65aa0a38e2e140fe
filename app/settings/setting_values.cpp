/*
 * Converts between stored setting variants and typed values. The parsers return nullopt for a
 * value of the wrong type or form, leaving the caller to choose what happens then, while an
 * interface choice also has a way back into its stored form.
 */
#include "app/settings/setting_values.h"

#include <QStringList>

#include <algorithm>

namespace pellora {
namespace {

constexpr int kCoordinateLimit = 32767;

bool isInterfaceName(const QString& name)
{
    return !name.isEmpty() && std::none_of(name.begin(), name.end(), [](QChar c) {
        return c.isSpace() || c.category() == QChar::Other_Control;
    });
}

} // namespace

std::optional<bool> parseBool(const QVariant& value)
{
    // An INI file yields text, while a value set earlier on the same QSettings object can still be
    // a bool, so both are accepted.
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
    // Going through text treats both types alike: "120" and 120 give 120, while "12.5" is refused.
    const int coordinate = value.toString().toInt(&ok);
    if (!ok || coordinate < -kCoordinateLimit || coordinate > kCoordinateLimit)
        return std::nullopt;
    return coordinate;
}

std::optional<InterfaceChoice> parseInterfaces(const QVariant& value)
{
    if (!value.isValid())
        return InterfaceChoice{};
    QStringList names;
    // QSettings reads a one-element list back from an INI file as a plain string, so a string is
    // taken as a single name, and an empty one as no names.
    if (value.typeId() == QMetaType::QString)
        names = value.toString().isEmpty() ? QStringList{} : QStringList{value.toString()};
    else if (value.typeId() == QMetaType::QStringList)
        names = value.toStringList();
    else
        return std::nullopt;
    InterfaceChoice choice;
    for (const QString& name : names) {
        // One unusable name rejects the whole value, not just that name.
        if (!isInterfaceName(name))
            return std::nullopt;
        const std::string utf8 = name.toStdString();
        // Repeats are dropped and the first order kept: en0, en1, en0 becomes en0, en1.
        if (std::find(choice.names.begin(), choice.names.end(), utf8) == choice.names.end())
            choice.names.push_back(utf8);
    }
    return choice;
}

QVariant storedInterfaces(const InterfaceChoice& choice)
{
    if (choice.automatic())
        return QString();
    QStringList names;
    for (const std::string& name : choice.names)
        names.append(QString::fromStdString(name));
    return names;
}

} // namespace pellora
