#include "app/impl/meter/panel_background.h"

#include "app/core/meter/meter_colours.h"
#include "app/core/meter/panel_layout.h"

#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <array>
#include <cstdlib>
#include <sstream>
#include <string>
#include <tuple>

namespace pellora {
namespace {

// The panel's rounded fill and its border, painted in one pass over the whole panel.
QImage renderedInOnePass(bool dark, const QSizeF& panel, double ratio)
{
    QImage expected(static_cast<int>(std::ceil(panel.width() * ratio)),
                    static_cast<int>(std::ceil(panel.height() * ratio)), QImage::Format_ARGB32_Premultiplied);
    expected.setDevicePixelRatio(ratio);
    expected.fill(Qt::transparent);
    const PanelColours colours = panelColours(dark);
    QPainter painter(&expected);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outer(QPointF(), panel);
    QPainterPath outline;
    outline.addRoundedRect(outer, panel_metrics::kCornerRadius, panel_metrics::kCornerRadius);
    painter.fillPath(outline, QColor::fromRgba(colours.background));
    painter.setPen(QPen(QColor::fromRgba(colours.border), panel_metrics::kBorderWidth));
    painter.setBrush(Qt::NoBrush);
    const double half = panel_metrics::kBorderWidth / 2;
    painter.drawRoundedRect(outer.adjusted(half, half, -half, -half), panel_metrics::kCornerRadius - half,
                            panel_metrics::kCornerRadius - half);
    return expected;
}

// Empty when both are the same image; otherwise how many pixels differ, by how much at most, and where.
std::string differences(const QImage& image, const QImage& expected)
{
    if (image.size() != expected.size() || image.format() != expected.format() ||
        image.devicePixelRatio() != expected.devicePixelRatio())
        return "not the same kind of image";
    int differing = 0;
    int largest = 0;
    std::ostringstream first;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb got = image.pixel(x, y);
            const QRgb want = expected.pixel(x, y);
            if (got == want)
                continue;
            if (differing++ == 0)
                first << " first at (" << x << ", " << y << ")";
            for (const int shift : {0, 8, 16, 24})
                largest =
                    std::max(largest, std::abs(int((got >> shift) & 0xff) - int((want >> shift) & 0xff)));
        }
    }
    if (differing == 0)
        return {};
    return std::to_string(differing) + " pixels differ, by up to " + std::to_string(largest) + first.str();
}

// Frames of a panel whose size stays the same reuse its background.
TEST(PanelBackground, TheSameSizeAgainRendersNothing)
{
    PanelBackground background;
    const qint64 narrow = background.image(true, {180.5, 34}, 1).cacheKey();
    EXPECT_EQ(background.image(true, {180.5, 34}, 1).cacheKey(), narrow);
    const qint64 wide = background.image(true, {212.25, 34}, 1).cacheKey();
    EXPECT_NE(wide, narrow);
    EXPECT_EQ(background.image(true, {212.25, 34}, 1).cacheKey(), wide);
    // The appearance and the scale are part of what a background is kept for.
    EXPECT_NE(background.image(false, {212.25, 34}, 1).cacheKey(), wide);
    EXPECT_NE(background.image(true, {212.25, 34}, 2).cacheKey(), wide);
}

// Where the scale is not a multiple of 1/1024, a right end moved by whole device pixels differs a little
// from the one painted there: these two widths' right edges lie alike, 11 device pixels apart at 1.1,
// yet their corners are not the same.
TEST(PanelBackground, KeepsARightEndForOneWidthWhereTheScaleIsInexact)
{
    PanelBackground background;
    for (const double width : {166.5, 176.5, 166.5}) {
        const QSizeF panel{width, 34.5};
        EXPECT_EQ(differences(background.image(true, panel, 1.1), paintedBackground(true, panel, 1.1)), "")
            << "width " << width;
    }
}

// A panel going through more right edges' places than right ends are kept, and back through the first
// of them, whose right ends have gone, and then in the other appearance, each time the whole background.
TEST(PanelBackground, StaysTheWholeBackgroundThroughMorePlacesThanAreKept)
{
    PanelBackground background;
    // At 1.25 widths 1/64 pixel apart put the right edge in 256 places.
    const auto width = [](std::size_t step) { return 180 + static_cast<double>(step) / 64.0; };
    for (const bool dark : {false, true}) {
        for (std::size_t step = 0; step < 3 * PanelBackground::kKeptRightEnds; ++step) {
            const QSizeF panel{width(step), 34.5};
            EXPECT_EQ(differences(background.image(dark, panel, 1.25), paintedBackground(dark, panel, 1.25)),
                      "")
                << "dark " << dark << ", width " << panel.width();
        }
        for (std::size_t step = 0; step < PanelBackground::kKeptRightEnds; ++step) {
            const QSizeF panel{width(step), 34.5};
            EXPECT_EQ(differences(background.image(dark, panel, 1.25), paintedBackground(dark, panel, 1.25)),
                      "")
                << "dark " << dark << ", again width " << panel.width();
        }
    }
}

#if defined(__GLIBC__)
// The bytes the process's heap holds in use.
std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// However many right edges' places a panel goes through, the memory kept for them stays bounded: at an
// inexact scale each width keeps a right end of its own, about 2 KiB here.
TEST(PanelBackground, KeepsBoundedMemoryThroughEverMoreWidths)
{
    PanelBackground background;
    const auto width = [](int step) { return 180 + step / 64.0; };
    int step = 0;
    for (; step < 2 * static_cast<int>(PanelBackground::kKeptRightEnds); ++step)
        background.image(true, {width(step), 34.5}, 1.1);
    const std::size_t before = heapInUse();
    if (before == 0)
        GTEST_SKIP() << "the heap's use is not told here";
    for (const int last = step + 2048; step < last; ++step)
        background.image(true, {width(step), 34.5}, 1.1);
    // Had each been kept, they would hold 4 MiB more.
    EXPECT_LT(heapInUse(), before + 1024 * 1024);
}
#endif

} // namespace
} // namespace pellora

namespace pellora {
namespace {

using ShiftCase = std::tuple<double, double>;

class PanelBackgroundShifts : public ::testing::TestWithParam<ShiftCase>
{
};

// Widths whose right edges lie alike on the device grid, a whole number of device pixels apart, share one
// painted right end, from narrow panels to far wider ones: each is the whole background's pixels.
TEST_P(PanelBackgroundShifts, AreEachTheWholeBackground)
{
    // A step of the width that moves the right edge by whole device pixels at this scale.
    const auto [ratio, step] = GetParam();
    constexpr std::array kOffsets{0.0, 1 / 64.0, 0.25, 25 / 64.0, 0.375, 63 / 64.0};
    constexpr std::array kDistances{0.0, 1.0, 5.0, 37.0, 70.0, 141.0, 203.0, 310.0, 455.0};
    PanelBackground background;
    for (const double distance : kDistances) {
        for (const double offset : kOffsets) {
            const QSizeF panel{60 + offset + std::round(distance / step) * step, 34.5};
            EXPECT_EQ(
                differences(background.image(true, panel, ratio), paintedBackground(true, panel, ratio)), "")
                << "width " << panel.width();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, PanelBackgroundShifts,
                         ::testing::Values(ShiftCase{1.0, 1.0}, ShiftCase{1.125, 8.0}, ShiftCase{1.25, 4.0},
                                           ShiftCase{1.5, 2.0}, ShiftCase{1.75, 4.0}, ShiftCase{2.0, 0.5},
                                           ShiftCase{2.5, 2.0}, ShiftCase{3.0, 1.0}),
                         [](const ::testing::TestParamInfo<ShiftCase>& info) {
                             return "Case" + std::to_string(info.index);
                         });

using BackgroundCase = std::tuple<bool, double, double>;

class PanelBackgroundPixels : public ::testing::TestWithParam<BackgroundCase>
{
};

// The background is the panel's rounded fill and border, the same pixels as painted in one pass.
TEST_P(PanelBackgroundPixels, AreTheRoundedFillAndBorder)
{
    const auto [dark, ratio, width] = GetParam();
    const QSizeF panel{width, 34.5};
    PanelBackground background;
    const QImage& image = background.image(dark, panel, ratio);

    EXPECT_EQ(differences(image, renderedInOnePass(dark, panel, ratio)), "");
}

INSTANTIATE_TEST_SUITE_P(Sizes, PanelBackgroundPixels,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(1.0, 1.25, 1.5, 2.0),
                                            ::testing::Values(180.0, 203.37)),
                         [](const ::testing::TestParamInfo<BackgroundCase>& info) {
                             return "Case" + std::to_string(info.index);
                         });

using ScaleCase = std::tuple<double, double>;

class PanelBackgroundWidths : public ::testing::TestWithParam<ScaleCase>
{
};

// One background follows the panel as its width changes, through every position of the right edge on
// the device grid, narrow panels and a change of appearance, and each is what one pass paints.
TEST_P(PanelBackgroundWidths, AreEachWhatOnePassPaints)
{
    const auto [ratio, height] = GetParam();
    constexpr std::array kWidths{180.0,    180.25, 180.5,     180.75, 181.125, 203.37, 212.015625,
                                 199.9999, 250.3,  96.640625, 40.0,   25.5,    180.0};
    PanelBackground background;
    for (const bool dark : {true, false, true}) {
        for (const double width : kWidths) {
            const QSizeF panel{width, height};
            EXPECT_EQ(
                differences(background.image(dark, panel, ratio), renderedInOnePass(dark, panel, ratio)), "")
                << "dark " << dark << ", width " << width;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scales, PanelBackgroundWidths,
    ::testing::Combine(::testing::Values(1.0, 1.1, 1.2, 1.25, 4.0 / 3, 1.5, 1.75, 2.0, 2.5, 3.0),
                       ::testing::Values(34.0, 34.5, 33.703125, 41.2)),
    [](const ::testing::TestParamInfo<ScaleCase>& info) { return "Case" + std::to_string(info.index); });

} // namespace
} // namespace pellora
