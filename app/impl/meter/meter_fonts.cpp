/*
 * Derives the meter's three fonts from one body font and measures lines already shaped in them,
 * taking the width from the shaping and the height from the font.
 */
#include "app/impl/meter/meter_fonts.h"

#include <QFontMetricsF>

namespace pellora {
namespace {

constexpr int kNumberSize = 16;
constexpr int kUnitSize = 10;
constexpr int kLabelSize = 10;
constexpr double kLabelLetterSpacing = 1.0;

// Works on a copy, so the family and other traits of the body font carry over.
QFont styled(const QFont& body, int pixelSize, int weight)
{
    QFont font(body);
    font.setPixelSize(pixelSize);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

// The height comes from the font and not from the glyphs, so it stays the same whatever digits are
// shown.
TextExtent naturalExtent(const QFont& font, double width)
{
    const QFontMetricsF metrics(font);
    return {width, metrics.ascent(), metrics.descent()};
}

} // namespace

MeterFonts MeterFonts::fromBody(const QFont& body)
{
    MeterFonts fonts{styled(body, kNumberSize, 800), styled(body, kUnitSize, 600),
                     styled(body, kLabelSize, 900)};
    fonts.label.setLetterSpacing(QFont::AbsoluteSpacing, kLabelLetterSpacing);
    return fonts;
}

TextExtent MeterFonts::numberExtent(const ShapedLine& line) const
{
    // A line height of exactly the font size, shared above and below the baseline in the
    // proportion of the font's own ascent and descent.
    const TextExtent natural = naturalExtent(number, line.advance());
    // With a natural ascent of 15 and descent of 5, the scale is 16 / 20 = 0.8, giving 12 and 4.
    // The width is left unscaled.
    const double scale = kNumberSize / natural.height();
    return {natural.width, natural.ascent * scale, natural.descent * scale};
}

TextExtent MeterFonts::unitExtent(const ShapedLine& line) const
{
    return naturalExtent(unit, line.advance());
}

TextExtent MeterFonts::labelExtent(const ShapedLine& line) const
{
    return naturalExtent(label, line.advance());
}

} // namespace pellora
