#pragma once

#include "app/meter/argb.h"
#include "app/theme/brightness.h"

#include <QFont>

namespace pellora {

// The colour scheme of one brightness. The themes' seed colour (0xFF00D9FF) would generate its
// tones, but nothing reads them: only the brightness reaches the meter, so only that is kept.
struct ColorScheme
{
    Brightness brightness;
};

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
