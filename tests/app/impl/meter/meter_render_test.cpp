/*
 * Renders the meter into images at several scales and compares single pixels with the palette, and
 * the glow with its sprite; further tests follow the animated intensity, the panel's width and the
 * number of repaints. Time comes from a fake clock, so an animation stands still until a test
 * advances it or asks for a frame at a later time. Positions are read from the view's layout after
 * apply(), because they depend on the texts. Layout coordinates are logical pixels, while image
 * pixels are device pixels, larger in number by the scale.
 */
#include "app/core/meter/meter_colours.h"
#include "app/core/meter/rate_format.h"
#include "app/core/monotonic_clock.h"
#include "app/impl/meter/glow_sprite.h"
#include "app/impl/meter/meter_view.h"
#include "app/impl/theme/app_theme.h"

#include "tests/support/fake_clock.h"
#include "tests/support/meter_images.h"
#include "tests/support/paint_counter.h"
#include "tests/support/pixels.h"

#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

namespace pellora {
namespace {

using pellora::testing::PaintCounter;

using testing::FakeClock;
using testing::inkIn;
using testing::nearColour;
using testing::over;
using testing::pixelAt;

// Milliseconds after apply() at which a frame is taken as settled, well beyond the dots' 800 ms.
// It is added to the time passed to the renderer; the clock itself stays where it is.
constexpr std::int64_t kSettled = 5000;

struct RenderCase
{
    bool dark;
    double ratio;
};

// Supplies a view on a fake clock, with the appearance taken from the test parameter. The clock is
// declared before the view, which refers to it, and so outlives it.
class MeterRender : public ::testing::TestWithParam<RenderCase>
{
protected:
    void apply(ThroughputRates rates) { view_.apply({GetParam().dark, rates, bodyFont()}); }

    FakeClock clock_;
    MeterView view_{clock_};
};

TEST_P(MeterRender, PanelBorderAndDividerTakeTheAppearanceColours)
{
    apply({0, 0});
    const QImage image = testing::renderMeter(view_, GetParam().ratio, clock_.nowMs() + kSettled);
    const PanelColours colours = panelColours(GetParam().dark);
    const PanelLayout& layout = view_.layout();
    // Half way along the top edge is far from the rounded corners. There y = 0.5 falls within the
    // one pixel border and y = 4.5 within the plain background beneath it.
    const double middle = layout.panel.width() / 2;

    EXPECT_TRUE(nearColour(pixelAt(image, middle, 4.5), QColor::fromRgba(colours.background)))
        << pixelAt(image, middle, 4.5);
    EXPECT_TRUE(nearColour(pixelAt(image, middle, 0.5), over(colours.border, colours.background)))
        << pixelAt(image, middle, 0.5);
    // The rounded corners leave the very corners untouched.
    EXPECT_EQ(pixelAt(image, 0.5, 0.5).alpha(), 0);
    EXPECT_EQ(pixelAt(image, layout.panel.width() - 1, layout.panel.height() - 1).alpha(), 0);

    const QRectF& divider = layout.divider;
    // The divider is expected to start on a whole device pixel. At scale 1.5, x = 100.4 becomes
    // 150.6, rounds to 151 and returns as about 100.67. Adding 0.25 then stays inside the first
    // device pixel at the scales used, even at 2, where that pixel is 0.5 wide.
    const double dividerX = std::round(divider.x() * GetParam().ratio) / GetParam().ratio;
    EXPECT_TRUE(nearColour(pixelAt(image, dividerX + 0.25, divider.y() + divider.height() / 2),
                           over(colours.divider, colours.background)))
        << pixelAt(image, dividerX + 0.25, divider.y() + divider.height() / 2);
    EXPECT_TRUE(nearColour(pixelAt(image, dividerX - 1.5, divider.y() + divider.height() / 2),
                           QColor::fromRgba(colours.background)));
}

TEST_P(MeterRender, NumberInkTakesTheNumberColour)
{
    apply({1536, 0});
    const QImage image = testing::renderMeter(view_, GetParam().ratio, clock_.nowMs() + kSettled);
    const PanelColours colours = panelColours(GetParam().dark);
    const QColor background = QColor::fromRgba(colours.background);
    // Text colours are first composed over the background, so that one with some transparency is
    // compared as it appears on the panel.
    EXPECT_TRUE(nearColour(inkIn(image, view_.layout().readouts[Readout::Download].number, background),
                           over(colours.number, colours.background), 3))
        << inkIn(image, view_.layout().readouts[Readout::Download].number, background);
    EXPECT_TRUE(nearColour(inkIn(image, view_.layout().readouts[Readout::Download].unit, background),
                           over(colours.unit, colours.background), 3))
        << inkIn(image, view_.layout().readouts[Readout::Download].unit, background);
}

TEST_P(MeterRender, SettledDotsAreDimAtRestAndBrightAboveOneKilobyte)
{
    // 1024 lies exactly on the threshold and still counts as rest, so this also pins down that the
    // rate must exceed it, not merely reach it.
    apply({1536, 1024});
    const PanelColours colours = panelColours(GetParam().dark);
    const QImage image = testing::renderMeter(view_, GetParam().ratio, clock_.nowMs() + kSettled);
    const QRectF& bright = view_.layout().readouts[Readout::Download].dot;
    const QRectF& dim = view_.layout().readouts[Readout::Upload].dot;
    // The dot is 7 pixels across, so 3.5 from its corner is the centre, away from the smoothed
    // edge.
    const QColor brightCentre = pixelAt(image, bright.x() + 3.5, bright.y() + 3.5);
    const QColor dimCentre = pixelAt(image, dim.x() + 3.5, dim.y() + 3.5);
    EXPECT_TRUE(nearColour(brightCentre, QColor::fromRgba(kDownloadAccent))) << brightCentre;
    EXPECT_TRUE(nearColour(dimCentre, over(withOpacity(kUploadAccent, 0.2), colours.background)))
        << dimCentre;

    // The glow spreads the accent beyond the bright dot only.
    const QColor besideBright = pixelAt(image, bright.x() - 1.5, bright.y() + 3.5);
    const QColor besideDim = pixelAt(image, dim.x() - 1.5, dim.y() + 3.5);
    EXPECT_FALSE(nearColour(besideBright, QColor::fromRgba(colours.background), 4)) << besideBright;
    EXPECT_TRUE(nearColour(besideDim, QColor::fromRgba(colours.background))) << besideDim;
}

TEST_P(MeterRender, DotStartsFromZeroAtTheFirstBuild)
{
    apply({0, 0});
    // No time has passed since apply(), so the intensity is still zero and the centre shows bare
    // background. A dot that began at its resting 0.2 would already tint it.
    const QImage image = testing::renderMeter(view_, GetParam().ratio, clock_.nowMs());
    const QRectF& dot = view_.layout().readouts[Readout::Download].dot;
    const PanelColours colours = panelColours(GetParam().dark);
    EXPECT_TRUE(
        nearColour(pixelAt(image, dot.x() + 3.5, dot.y() + 3.5), QColor::fromRgba(colours.background)));
}

INSTANTIATE_TEST_SUITE_P(Appearances, MeterRender,
                         ::testing::Values(RenderCase{true, 1}, RenderCase{false, 1}, RenderCase{true, 2},
                                           RenderCase{false, 1.5}),
                         [](const ::testing::TestParamInfo<RenderCase>& info) {
                             // Test names cannot hold a decimal point, so the scale is multiplied
                             // by ten: 1.5 becomes 15.
                             return std::string(info.param.dark ? "Dark" : "Light") + "AtScale" +
                                    std::to_string(static_cast<int>(info.param.ratio * 10));
                         });

// A scale and two rates bright enough to make both dots glow; the rates move the upload dot along.
using GlowCase = std::tuple<double, ThroughputRates>;

class GlowRender : public ::testing::TestWithParam<GlowCase>
{
};

// The glow's pixels are the sprite's, one to one, wherever no dot, number or divider lies under or over them.
TEST_P(GlowRender, DrawsTheSpriteAtItsDeviceSize)
{
    // Both rates of each case exceed 1024, so both dots settle at full brightness and glow.
    const auto [ratio, rates] = GetParam();
    FakeClock clock;
    MeterView view(clock);
    view.apply({true, rates, bodyFont()});
    const QImage image = testing::renderMeter(view, ratio, clock.nowMs() + kSettled);
    const std::uint32_t background = panelColours(true).background;
    const QRectF& divider = view.layout().divider;
    // Converted to device pixels, like the sprite, and widened by two on each side to cover the
    // shift from aligning the divider to the pixel grid.
    const QRectF clearOfDivider =
        QRectF(divider.topLeft() * ratio, divider.size() * ratio).adjusted(-2, -2, 2, 2);
    const std::array<std::pair<ReadoutLayout, Argb>, 2> readouts{
        {{view.layout().readouts[Readout::Download], kDownloadAccent},
         {view.layout().readouts[Readout::Upload], kUploadAccent}}};
    for (const auto& [readout, accent] : readouts) {
        GlowSprite glow;
        // Made for the same scale as the rendered image, so one sprite pixel should correspond to
        // one image pixel; any resampling while drawing would show up as mismatches.
        const QImage sprite = glow.image(accent, ratio);
        const QRectF& dot = readout.dot;
        const QPointF centre((dot.x() + dot.width() / 2) * ratio, (dot.y() + dot.height() / 2) * ratio);
        // Radius in device pixels plus a margin of two for the smoothed edge: a 7 pixel dot at
        // scale 2 gives 9.
        const double clearOfDot = dot.width() / 2 * ratio + 2;
        const QRectF& number = readout.number;
        const QRectF clearOfNumber =
            QRectF(number.topLeft() * ratio, number.size() * ratio).adjusted(-3, -3, 3, 3);

        // Counts the sprite pixels that differ from the image when the sprite's top left corner is
        // placed at (left, top). Pixels near the dot, the number or the divider are skipped, since
        // something else is painted there.
        const auto mismatches = [&](int left, int top) {
            int count = 0;
            for (int y = 0; y < sprite.height(); ++y) {
                for (int x = 0; x < sprite.width(); ++x) {
                    // Adding 0.5 tests the centre of the pixel rather than its corner.
                    const QPointF at(left + x + 0.5, top + y + 0.5);
                    if (std::hypot(at.x() - centre.x(), at.y() - centre.y()) < clearOfDot ||
                        clearOfNumber.contains(at) || clearOfDivider.contains(at))
                        continue;
                    // The sprite is translucent, so the colour to expect is its pixel composed
                    // over the panel's background. The tolerance of 2 allows for rounding in the
                    // blending.
                    const QColor expected = over(sprite.pixelColor(x, y).rgba(), background);
                    count += nearColour(image.pixelColor(left + x, top + y), expected, 2) ? 0 : 1;
                }
            }
            return count;
        };
        // Centred as nearly as the pixel grid allows: a device pixel either way is accepted.
        const int nominalLeft = static_cast<int>(std::floor(centre.x() - sprite.width() / 2.0));
        const int nominalTop = static_cast<int>(std::floor(centre.y() - sprite.height() / 2.0));
        int fewest = std::numeric_limits<int>::max();
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                fewest = std::min(fewest, mismatches(nominalLeft + dx, nominalTop + dy));
        // The best of the nine placements must match completely; partial matches at different
        // placements do not add up to a pass.
        EXPECT_EQ(fewest, 0) << "at scale " << ratio << ", dot at " << dot.x();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scales, GlowRender,
    ::testing::Combine(::testing::Values(1.0, 1.25, 1.5, 2.0),
                       ::testing::Values(ThroughputRates{2048, 2048}, ThroughputRates{1536 * 1024, 40 * 1024},
                                         ThroughputRates{123 * 1048576.0, 7 * 1048576.0})),
    [](const ::testing::TestParamInfo<GlowCase>& info) {
        // The index keeps the names unique, as several rates share a scale. The factor of 100
        // keeps 1.25 distinct, as 125.
        return "Rates" + std::to_string(info.index) + "AtScale" +
               std::to_string(static_cast<int>(std::get<0>(info.param) * 100));
    });

TEST(MeterView, RetargetsOnlyWhenTheTargetChanges)
{
    FakeClock clock;
    MeterView view(clock);
    view.apply({true, {2048, 0}, bodyFont()});
    clock.advance(400);
    // Half way through the 800 ms the intensity is already above 0.5, so the bounds accept an
    // eased curve that runs ahead of linear progress.
    const double midway = view.frameAt(clock.nowMs()).readouts[Readout::Download].dotIntensity;
    EXPECT_GT(midway, 0.5);
    EXPECT_LT(midway, 1.0);
    // A different rate with the same bright target leaves the animation running as it was.
    view.apply({true, {4096, 0}, bodyFont()});
    EXPECT_EQ(view.frameAt(clock.nowMs()).readouts[Readout::Download].dotIntensity, midway);
    // These 400 ms complete the original 800. Had the second apply() restarted the animation, the
    // intensity would still be short of 1.0 here.
    clock.advance(400);
    EXPECT_EQ(view.frameAt(clock.nowMs()).readouts[Readout::Download].dotIntensity, 1.0);
    // Falling to rest restarts from the present intensity toward 0.2 over the full 800 ms.
    view.apply({true, {0, 0}, bodyFont()});
    // One millisecond before the end the value must still be above its target, and the next one
    // must land on it exactly, which fixes the duration from both sides.
    clock.advance(799);
    EXPECT_GT(view.frameAt(clock.nowMs()).readouts[Readout::Download].dotIntensity, 0.2);
    clock.advance(1);
    EXPECT_EQ(view.frameAt(clock.nowMs()).readouts[Readout::Download].dotIntensity, 0.2);
}

TEST(MeterView, WidthFollowsTheTexts)
{
    FakeClock clock;
    MeterView view(clock);
    view.apply({false, {0, 0}, bodyFont()});
    const double narrow = view.layout().panel.width();
    // Both rates lie just below a unit boundary, where the figures are longest: 1023.96 to one
    // decimal place is 1024.0.
    view.apply({false, {1023.96, 1048575}, bodyFont()});
    const double wide = view.layout().panel.width();
    EXPECT_GT(wide, narrow + 10);
    EXPECT_EQ(view.width(), static_cast<int>(std::ceil(wide)));
    view.apply({false, {0, 0}, bodyFont()});
    // Exact equality shows that the width depends on the present texts alone and keeps nothing of
    // the wider ones.
    EXPECT_EQ(view.layout().panel.width(), narrow);
}

} // namespace
} // namespace pellora

namespace pellora {
namespace {

// Counts the panel's paint events while the clock is moved by hand. Since the absence of a repaint
// cannot be waited for directly, a second widget in the same window serves as the signal that
// pending repaints have been delivered.
TEST(MeterView, RepaintsWhileAnimatingAndStopsOnceSettled)
{
    FakeClock clock;
    QWidget window;
    window.resize(420, 120);
    MeterView view(clock, &window);
    // A widget beside the panel, whose own repaint is flushed together with any the panel asked for.
    QWidget marker(&window);
    marker.setGeometry(0, 100, 10, 10);
    PaintCounter counter(view);
    PaintCounter markerPaints(marker);
    view.apply({true, {0, 0}, bodyFont()});
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0 && markerPaints.paints > 0; }));
    // Once the marker's repaint, asked for now, has come, a repaint the panel asked for has come too.
    const auto flush = [&] {
        // Read before update(), so that only a repaint arriving after the request ends the wait.
        const int before = markerPaints.paints;
        marker.update();
        ASSERT_TRUE(QTest::qWaitFor([&] { return markerPaints.paints > before; }));
    };

    // The new targets' frames come as the clock moves through the animations, and each is painted.
    view.apply({true, {8 * 1048576.0, 2048}, bodyFont()});
    // Lets the repaint caused by apply() itself arrive first, so that the loop does not take it
    // for one caused by the clock.
    flush();
    // The steps add up to 100, 300 and 600 ms after the change; the last adds a whole fill
    // duration, which carries the animation past its end and asks for the final frame too.
    for (const std::int64_t stepMs :
         {std::int64_t{100}, std::int64_t{200}, std::int64_t{300}, MeterView::kFillDurationMs}) {
        const int before = counter.paints;
        clock.advance(stepMs);
        ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints > before; }))
            << "after " << stepMs << " ms more";
    }

    // Settled, and a rebuild with the same texts: nothing more to paint.
    flush();
    // Taken after the flush, when no repaint is outstanding. Neither the later clock time nor the
    // identical apply() may raise it.
    const int settled = counter.paints;
    clock.advance(MeterView::kFillDurationMs);
    view.apply({true, {8 * 1048576.0, 2048}, bodyFont()});
    flush();
    EXPECT_EQ(counter.paints, settled);
}

} // namespace
} // namespace pellora
