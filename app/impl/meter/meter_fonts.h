#pragma once

#include "app/core/meter/panel_layout.h"
#include "app/impl/meter/shaped_line.h"

#include <QFont>

namespace pellora {

// The meter's text styles, each starting from the theme's body font.
struct MeterFonts
{
    QFont number; // 16, weight 800, line height exactly 1.0 x size
    QFont unit;   // 10, weight 600
    QFont label;  // 10, weight 900, letter spacing 1.0

    static MeterFonts fromBody(const QFont& body);

    // The extents of a line shaped in the number, unit or label font: measured from its shaping,
    // not shaped again.
    TextExtent numberExtent(const ShapedLine& line) const;
    TextExtent unitExtent(const ShapedLine& line) const;
    TextExtent labelExtent(const ShapedLine& line) const;
};

} // namespace pellora
