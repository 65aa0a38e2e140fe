/*
 * Derives a light and a dark theme from one seed colour. Both keep the seed's hue and saturation
 * and differ only in the lightness of their tones; themeFor adds a fully transparent page
 * background and the body font.
 */
#include "app/theme/app_theme.h"

#include <QColor>
#include <QFontDatabase>

namespace pellora {
namespace {

// A tone of the seed's hue and saturation at the given HSL lightness.
Argb tone(Argb seed, double lightness)
{
    // Only hue and saturation are taken from the seed. Its alpha is dropped, so the result is
    // always opaque.
    const QColor colour = QColor::fromRgba(seed).toHsl();
    return QColor::fromHslF(colour.hslHueF(), colour.hslSaturationF(), static_cast<float>(lightness)).rgba();
}

} // namespace

ColorScheme colorSchemeFromSeed(Argb seed, Brightness brightness)
{
    if (brightness == Brightness::Dark)
        return {brightness, tone(seed, 0.80), tone(seed, 0.20), tone(seed, 0.06), tone(seed, 0.90)};
    // Lightness 1.00 gives pure white whatever the seed's hue.
    return {brightness, tone(seed, 0.40), tone(seed, 1.00), tone(seed, 0.98), tone(seed, 0.10)};
}

AppTheme themeFor(Brightness brightness)
{
    return {colorSchemeFromSeed(kSeedColour, brightness), 0x00000000, bodyFont()};
}

AppTheme lightTheme()
{
    return themeFor(Brightness::Light);
}

AppTheme darkTheme()
{
    return themeFor(Brightness::Dark);
}

QFont bodyFont()
{
    // Looked up once, on the first call, so a font installed later goes unnoticed. Font queries
    // need the QGuiApplication to exist by then.
    static const QString family = QFontDatabase::families().contains(QStringLiteral("Inter"))
                                      ? QStringLiteral("Inter")
                                      : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    QFont font(family);
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace pellora
