#pragma once

#include "app/meter/panel_layout.h"

#include <QString>

class QFont;
class QPainter;

namespace pellora {

class GlowSprite;
struct MeterFonts;

// What one readout shows at one frame.
struct ReadoutFrame
{
    QString number;
    QString unit;
    double dotIntensity = 0;
};

// Everything one frame of the meter shows.
struct MeterFrame
{
    bool dark = false;
    PanelLayout layout;
    ReadoutFrame download;
    ReadoutFrame upload;
    double downloadFill = 0;
    double uploadFill = 0;
};

// Glow sprites of the two dots, kept between frames.
struct MeterSprites
{
    GlowSprite& download;
    GlowSprite& upload;
};

// Paints the panel, both readouts, the divider and the wordmark in logical coordinates.
void paintMeter(QPainter& painter, const MeterFrame& frame, const MeterFonts& fonts, const MeterSprites& sprites);

// Paints one wordmark half: accent left of fill, the empty colour from fill on, only inside the glyphs.
void paintFilledLabel(QPainter& painter, const Box& box, const QString& label, const QFont& font, double fill,
                      unsigned accent, unsigned empty);

} // namespace pellora
