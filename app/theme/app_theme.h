#pragma once

#include "app/meter/argb.h"
#include "app/theme/brightness.h"

#include <QFont>

namespace pellora {

inline constexpr Argb kSeedColour = 0xFF00D9FF;

// A colour scheme generated from a seed for one brightness. Only its brightness reaches the meter.
struct ColorScheme
{
    Brightness brightness;
    Argb primary;
    Argb onPrimary;
    Argb surface;
    Argb onSurface;
};

ColorScheme colorSchemeFromSeed(Argb seed, Brightness brightness);

struct AppTheme
{
    ColorScheme colorScheme;
    Argb pageBackground = 0x00000000;
    // The default body text style every text of the meter starts from.
    QFont bodyFont;

    bool isDark() const { return colorScheme.brightness == Brightness::Dark; }
};

AppTheme lightTheme();
AppTheme darkTheme();
AppTheme themeFor(Brightness brightness);

// Inter, whose 600, 800 and 900 weights are real faces, or the platform's UI font where it is missing.
QFont bodyFont();

} // namespace pellora
