#pragma once

#include "app/core/theme/brightness.h"

#include <QFont>

namespace pellora {

// The theme of one brightness: what of it reaches the meter.
struct AppTheme
{
    Brightness brightness;
    // The default body text style every text of the meter starts from.
    QFont bodyFont;

    bool isDark() const { return brightness == Brightness::Dark; }
};

AppTheme themeFor(Brightness brightness);

// Inter, whose 600, 800 and 900 weights are real faces, or the platform's UI font where it is missing.
QFont bodyFont();

} // namespace pellora
