/*
 * Checks the fonts derived from the body style, the extents measured with them and the layout the
 * view builds from both. The first test feeds a deliberately unusual body style to see what is
 * inherited; the others use the real body style and compare with Qt's own font metrics. Expected
 * widths are measured rather than written down, so they hold for whichever font is installed.
 */
#include "app/impl/meter/meter_fonts.h"

#include "app/impl/meter/meter_view.h"
#include "app/impl/theme/app_theme.h"

#include "tests/support/fake_clock.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

namespace pellora {
namespace {

// A body style with properties of its own, so that what the texts inherit from it shows.
QFont distinctBody()
{
    // Size 13 and weight Light match none of the derived styles, so a style that failed to set its
    // own would be noticed. The 0.5 spacing and the italics should come through wherever they are
    // not overridden.
    QFont body = bodyFont();
    body.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    body.setItalic(true);
    body.setPixelSize(13);
    body.setWeight(QFont::Light);
    return body;
}

struct StyleCase
{
    const char* name;
    // A pointer to member lets one loop check the three fonts by the same rules.
    QFont MeterFonts::*font;
    int pixelSize;
    int weight;
    double letterSpacing;
};

TEST(MeterFonts, EachStyleOverridesOnlyItsOwnPropertiesOfTheBodyStyle)
{
    const QFont body = distinctBody();
    const MeterFonts fonts = MeterFonts::fromBody(body);
    // Number and unit inherit the body's 0.5 spacing; only the label sets its own, 1.0.
    const StyleCase cases[] = {
        {"number", &MeterFonts::number, 16, 800, 0.5},
        {"unit", &MeterFonts::unit, 10, 600, 0.5},
        {"label", &MeterFonts::label, 10, 900, 1.0},
    };
    for (const StyleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QFont& font = fonts.*c.font;
        EXPECT_EQ(font.pixelSize(), c.pixelSize);
        EXPECT_EQ(font.weight(), c.weight);
        EXPECT_EQ(font.letterSpacingType(), QFont::AbsoluteSpacing);
        EXPECT_DOUBLE_EQ(font.letterSpacing(), c.letterSpacing);
        EXPECT_EQ(font.family(), body.family());
        EXPECT_EQ(font.italic(), body.italic());
        EXPECT_EQ(font.styleStrategy(), body.styleStrategy());
        EXPECT_EQ(font.hintingPreference(), body.hintingPreference());
    }
}

TEST(MeterFonts, NumberLineIsExactlyItsSizeSharedLikeTheFontsOwnAscentAndDescent)
{
    const MeterFonts fonts = MeterFonts::fromBody(bodyFont());
    const QFontMetricsF metrics(fonts.number);
    for (const QString& text : {QStringLiteral("0.0"), QStringLiteral("1024.0")}) {
        // The 16 pixels are divided in the ratio of the font's metrics: an ascent of 15 and a
        // descent of 5 would become 12 and 4. The two texts differ in length to show that only the
        // width depends on the text.
        const TextExtent extent = fonts.numberExtent(ShapedLine(text, fonts.number));
        EXPECT_DOUBLE_EQ(extent.height(), 16);
        EXPECT_DOUBLE_EQ(extent.ascent / extent.descent, metrics.ascent() / metrics.descent());
        EXPECT_DOUBLE_EQ(extent.width, metrics.horizontalAdvance(text));
    }
}

TEST(MeterFonts, UnitAndLabelKeepTheBodyStylesLineHeight)
{
    const MeterFonts fonts = MeterFonts::fromBody(bodyFont());
    const QFontMetricsF unit(fonts.unit);
    const TextExtent units = fonts.unitExtent(ShapedLine(QStringLiteral("KB/s"), fonts.unit));
    EXPECT_DOUBLE_EQ(units.ascent, unit.ascent());
    EXPECT_DOUBLE_EQ(units.descent, unit.descent());
    EXPECT_DOUBLE_EQ(units.width, unit.horizontalAdvance(QStringLiteral("KB/s")));

    const QFontMetricsF label(fonts.label);
    const TextExtent quor = fonts.labelExtent(ShapedLine(QStringLiteral("QUOR"), fonts.label));
    EXPECT_DOUBLE_EQ(quor.ascent, label.ascent());
    EXPECT_DOUBLE_EQ(quor.descent, label.descent());
    // Letter spacing 1.0 adds one pixel after each of the four letters.
    QFont unspaced = fonts.label;
    // Taking away the width without spacing leaves the spacing alone, 4 x 1.0. The difference of
    // two measured widths calls for a small tolerance.
    unspaced.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    EXPECT_NEAR(quor.width - QFontMetricsF(unspaced).horizontalAdvance(QStringLiteral("QUOR")), 4.0, 1e-6);
}

TEST(MeterView, LaysOutItsTextsInTheirStyles)
{
    testing::FakeClock clock;
    MeterView view(clock);
    view.apply({false, {1536, 0}, bodyFont()});
    const PanelLayout& layout = view.layout();
    const MeterFonts fonts = MeterFonts::fromBody(bodyFont());
    for (const ReadoutLayout* readout :
         {&layout.readouts[Readout::Download], &layout.readouts[Readout::Upload]}) {
        EXPECT_DOUBLE_EQ(readout->number.height(), 16);
        EXPECT_DOUBLE_EQ(readout->unit.height(), QFontMetricsF(fonts.unit).height());
        EXPECT_DOUBLE_EQ(readout->number.x(), readout->dot.right() + 6);
        EXPECT_DOUBLE_EQ(readout->unit.x(), readout->number.right() + 3);
        // Number and unit stand on one baseline; the dot is centred on the texts' line.
        EXPECT_DOUBLE_EQ(readout->unit.y() + QFontMetricsF(fonts.unit).ascent(), readout->baseline);
        // Number and unit have different line heights on a shared baseline, so either may reach
        // further up or down; their line spans the outermost edges of both. The 3.5 added to the
        // dot's top is half its 7 pixels.
        const double textsTop = std::min(readout->number.y(), readout->unit.y());
        const double textsBottom = std::max(readout->number.bottom(), readout->unit.bottom());
        EXPECT_DOUBLE_EQ(readout->dot.y() + 3.5, (textsTop + textsBottom) / 2);
    }
    // Only the first readout has a fixed left edge; what follows it moves with the widths of the
    // texts.
    EXPECT_DOUBLE_EQ(layout.readouts[Readout::Download].dot.x(), 19);
    EXPECT_DOUBLE_EQ(layout.readouts[Readout::Download].number.width(),
                     QFontMetricsF(fonts.number).horizontalAdvance(QStringLiteral("1.5")));
    EXPECT_DOUBLE_EQ(layout.wordmark[Readout::Download].width(),
                     QFontMetricsF(fonts.label).horizontalAdvance(QStringLiteral("QUOR")));
    // The panel may have a fractional size, and the widget rounds it up so that no part of the
    // last pixel is cut off.
    EXPECT_EQ(view.size(), QSize(static_cast<int>(std::ceil(layout.panel.width())),
                                 static_cast<int>(std::ceil(layout.panel.height()))));
}

} // namespace
} // namespace pellora
