/*
 * Holds ShapedLine to what Qt does with the same text and font: the pixels of a direct
 * QPainter::drawText, and the width that QFontMetricsF measures. The drawing test runs for each
 * pair of scale and baseline x and renders every sample twice through one lambda, so the two
 * images can differ only by the drawing call. The advance test needs no image and compares numbers
 * alone.
 */
#include "app/impl/meter/shaped_line.h"

#include "app/impl/meter/meter_fonts.h"
#include "app/impl/theme/app_theme.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <tuple>

namespace pellora {
namespace {

// A scale and a baseline origin off the pixel grid.
using ShapedCase = std::tuple<double, double>;

class ShapedLineDraw : public ::testing::TestWithParam<ShapedCase>
{
};

// A shaped line puts the same pixels on screen as the text drawn directly, in every meter font.
TEST_P(ShapedLineDraw, MatchesDrawingTheTextDirectly)
{
    const auto [ratio, x] = GetParam();
    const MeterFonts fonts = MeterFonts::fromBody(bodyFont());
    for (const auto& [text, font] :
         {std::pair{QStringLiteral("123.4"), fonts.number}, std::pair{QStringLiteral("KB/s"), fonts.unit},
          std::pair{QStringLiteral("QUOR"), fonts.label}}) {
        const auto render = [&, text = text, font = font](bool shaped) {
            // At scale 1.25 this is 100 by 37 device pixels: 30 * 1.25 = 37.5 is cut, which does
            // not matter because both renders share the size.
            QImage image(static_cast<int>(80 * ratio), static_cast<int>(30 * ratio),
                         QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            // A new QImage holds uninitialised memory, so without this the comparison would read
            // leftovers.
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            painter.setPen(QColor(0x20, 0xD0, 0xFF));
            const QPointF baseline(x, 20);
            if (shaped) {
                ShapedLine(text, font).draw(painter, baseline);
            } else {
                painter.setFont(font);
                painter.drawText(baseline, text);
            }
            return image;
        };
        const QImage direct = render(false);
        EXPECT_EQ(render(true), direct) << text.toStdString() << " at scale " << ratio << ", x " << x;
        // Two renders that both drew nothing would be equal as well, so the direct one must also
        // differ from an empty image.
        QImage blank(direct.size(), direct.format());
        blank.fill(Qt::transparent);
        EXPECT_NE(direct, blank) << "no ink";
    }
}

// Twelve cases. The origin 3.0 is a whole device pixel at scales 1 and 2 but lands at 3.75 at
// 1.25, where 7.3 lands at 9.125.
INSTANTIATE_TEST_SUITE_P(Scales, ShapedLineDraw,
                         ::testing::Combine(::testing::Values(1.0, 1.25, 1.5, 2.0),
                                            ::testing::Values(3.0, 7.3, 10.62)),
                         [](const ::testing::TestParamInfo<ShapedCase>& info) {
                             // The index names the case because a value such as 7.3 would put a
                             // dot in the name, which GoogleTest does not accept.
                             return "Case" + std::to_string(info.index);
                         });

// The line's advance is what the font's metrics measure for the text, so a layout can use it
// instead of measuring again.
TEST(ShapedLine, AdvancesAsFarAsTheFontMeasures)
{
    const MeterFonts fonts = MeterFonts::fromBody(bodyFont());
    for (const QString& number : {QStringLiteral("0"), QStringLiteral("1.5"), QStringLiteral("1023.9"),
                                  QStringLiteral("47.1"), QStringLiteral("999")})
        EXPECT_DOUBLE_EQ(ShapedLine(number, fonts.number).advance(),
                         QFontMetricsF(fonts.number).horizontalAdvance(number))
            << number.toStdString();
    for (const QString& unit :
         {QStringLiteral("B/s"), QStringLiteral("KB/s"), QStringLiteral("MB/s"), QStringLiteral("GB/s")})
        EXPECT_DOUBLE_EQ(ShapedLine(unit, fonts.unit).advance(),
                         QFontMetricsF(fonts.unit).horizontalAdvance(unit))
            << unit.toStdString();
    for (const QString& label : {QStringLiteral("QUOR"), QStringLiteral("VELT")})
        EXPECT_DOUBLE_EQ(ShapedLine(label, fonts.label).advance(),
                         QFontMetricsF(fonts.label).horizontalAdvance(label))
            << label.toStdString();
    // A line made without text takes up no width.
    EXPECT_EQ(ShapedLine().advance(), 0);
}

} // namespace
} // namespace pellora
