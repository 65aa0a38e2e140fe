/*
 * Builds the theme from the brightness it is given and a body font that does not depend on it.
 */
#include "app/impl/theme/app_theme.h"

#include <QFontDatabase>
#include <QStringList>

namespace pellora {

AppTheme themeFor(Brightness brightness)
{
    return {brightness, bodyFont()};
}

QFont bodyFont()
{
    // Static, so the installed families are searched on the first call only.
    static const QString family = QFontDatabase::families().contains(QStringLiteral("Inter"))
                                      ? QStringLiteral("Inter")
                                      : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    QFont font(family);
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace pellora
