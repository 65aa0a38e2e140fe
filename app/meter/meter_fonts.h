#pragma once

#include "app/meter/panel_layout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QString>

namespace pellora {

// The meter's text styles, each starting from the theme's body font.
struct MeterFonts
{
    QFont number; // 16, weight 800, line height exactly 1.0 x size
    QFont unit;   // 10, weight 600
    QFont label;  // 10, weight 900, letter spacing 1.0

    static MeterFonts fromBody(const QFont& body);

    TextExtent measureNumber(const QString& text) const;
    TextExtent measureUnit(const QString& text) const;
    TextExtent measureLabel(const QString& text) const;
};

} // namespace pellora
