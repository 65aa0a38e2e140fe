/*
 * Renders the meter under a fake clock and checks the colours of its two-part label, whose halves
 * fill from the left as the download and upload rates rise. Rates go in through MeterView::apply,
 * and time moves either by advancing the clock or by asking for a later frame. The layout is read
 * after apply, because the texts of the rates shift where the label starts. Some tests sample the
 * ink on either side of an x, one compares every pixel around the label with a reference, and the
 * last follows the fill value alone.
 */
#include "app/core/meter/meter_colours.h"
#include "app/impl/meter/meter_fonts.h"
#include "app/impl/meter/meter_view.h"
#include "app/impl/meter/wordmark.h"
#include "app/impl/theme/app_theme.h"

#include "tests/support/fake_clock.h"
#include "tests/support/meter_images.h"
#include "tests/support/pixels.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <array>
#include <tuple>

namespace pellora {
namespace {

using testing::FakeClock;
using testing::inkIn;
using testing::nearColour;
using testing::over;
using testing::renderMeter;

// Rates are given in multiples of 1024 * 1024; 5 of them are expected to fill half of a label
// part, and 10 or more all of it.
constexpr double kMebi = 1048576;
// Milliseconds after a change by which its animation must be over. It may not be shorter than
// MeterView::kFillDurationMs, or the renders would catch a fill midway.
constexpr std::int64_t kSettled = 5000;
// Glyph ink is probed this far away from a fill edge, clear of its antialiasing.
constexpr double kEdgeClearance = 1.5;

struct WordmarkCase
{
    bool dark;
    double ratio;
};

class WordmarkRender : public ::testing::TestWithParam<WordmarkCase>
{
protected:
    // Repeats the appearance and font of the case with each call, so that within a test only the
    // rates change.
    void apply(double download, double upload)
    {
        view_.apply({GetParam().dark, {download, upload}, bodyFont()});
    }

    // Asks for a later frame instead of advancing the clock, so clock_ stays at the moment of the
    // last apply.
    QImage settled() { return renderMeter(view_, GetParam().ratio, clock_.nowMs() + kSettled); }

    // The ink left and right of x within box, left of it and right of it both kept clear of x.
    std::pair<QColor, QColor> inkAround(const QImage& image, const QRectF& box, double x) const
    {
        // For a box from 10 to 50 and x = 30, the left part runs from 10 to 28.5 and the right one
        // from 31.5 to 50. x has to lie more than kEdgeClearance inside the box, or a width would
        // not be positive.
        const QRectF left{box.x(), box.y(), x - kEdgeClearance - box.x(), box.height()};
        const QRectF right{x + kEdgeClearance, box.y(), box.right() - x - kEdgeClearance, box.height()};
        return {inkIn(image, left, background()), inkIn(image, right, background())};
    }

    QColor background() const { return QColor::fromRgba(colours().background); }
    PanelColours colours() const { return panelColours(GetParam().dark); }
    // The image holds the blended result, so the expected colour is wordmarkEmpty laid over the
    // panel's background.
    QColor empty() const { return over(colours().wordmarkEmpty, colours().background); }

    // Declared before view_, which is constructed from it and must not outlive it.
    FakeClock clock_;
    MeterView view_{clock_};
};

TEST_P(WordmarkRender, AtRestTheWholeLabelTakesTheEmptyColour)
{
    apply(0, 0);
    const QImage image = settled();
    for (const QRectF& half :
         {view_.layout().wordmark[Readout::Download], view_.layout().wordmark[Readout::Upload]}) {
        // There is no fill edge at rest; splitting at the middle shows that both sides have the
        // same colour.
        const auto [left, right] = inkAround(image, half, half.x() + half.width() / 2);
        EXPECT_TRUE(nearColour(left, empty(), 3)) << left << " expected " << empty();
        EXPECT_TRUE(nearColour(right, empty(), 3)) << right << " expected " << empty();
    }
}

TEST_P(WordmarkRender, HalfTheFullScaleFillsTheLeftHalfOfItsLayoutBox)
{
    // Half of 10 * kMebi should put the fill edge at the middle of the box, exactly where the ink
    // is split.
    apply(5 * kMebi, 0);
    const QImage image = settled();
    const QRectF& first = view_.layout().wordmark[Readout::Download];
    const auto [left, right] = inkAround(image, first, first.x() + first.width() / 2);
    EXPECT_TRUE(nearColour(left, QColor::fromRgba(kDownloadWordmarkAccent), 3)) << left;
    EXPECT_TRUE(nearColour(right, empty(), 3)) << right << " expected " << empty();
    // The other half follows the other rate.
    const QRectF& second = view_.layout().wordmark[Readout::Upload];
    // The left ink is enough here: a fill grows from the left, so it would show there first.
    const auto [secondLeft, secondRight] = inkAround(image, second, second.x() + second.width() / 2);
    EXPECT_TRUE(nearColour(secondLeft, empty(), 3)) << secondLeft;
}

TEST_P(WordmarkRender, FullScaleAndBeyondFillsTheLabelWithoutRestarting)
{
    apply(0, 20 * kMebi);
    clock_.advance(MeterView::kFillDurationMs / 2);
    const double midway = view_.frameAt(clock_.nowMs()).readouts[Readout::Upload].fill;
    // Past half the fill at half the time, the animation runs ahead of a linear one. It must also
    // still be running, or the loop below could not tell whether it was disturbed.
    ASSERT_GT(midway, 0.5);
    ASSERT_LT(midway, 1.0);
    // Every rate at or past full scale has the same target: the animation runs on untouched.
    for (const double rate : {10 * kMebi, 12 * kMebi, 40 * kMebi}) {
        apply(0, rate);
        EXPECT_EQ(view_.frameAt(clock_.nowMs()).readouts[Readout::Upload].fill, midway);
    }
    // Completes the duration counted from the first apply. An animation restarted by the loop from
    // its midway value would be only half done here and short of 1.0, though it could have passed
    // the checks inside the loop.
    clock_.advance(MeterView::kFillDurationMs / 2);
    EXPECT_EQ(view_.frameAt(clock_.nowMs()).readouts[Readout::Upload].fill, 1.0);

    const QImage image = renderMeter(view_, GetParam().ratio, clock_.nowMs());
    const QRectF& second = view_.layout().wordmark[Readout::Upload];
    const QColor accent = QColor::fromRgba(kUploadWordmarkAccent);
    // The strip left out around each split point is covered by the probes at the other two.
    for (const double at : {0.25, 0.5, 0.75}) {
        const auto [left, right] = inkAround(image, second, second.x() + second.width() * at);
        EXPECT_TRUE(nearColour(left, accent, 3)) << left << " at " << at;
        EXPECT_TRUE(nearColour(right, accent, 3)) << right << " at " << at;
    }
}

INSTANTIATE_TEST_SUITE_P(Appearances, WordmarkRender,
                         ::testing::Values(WordmarkCase{true, 1}, WordmarkCase{false, 1},
                                           WordmarkCase{true, 2}, WordmarkCase{false, 2}),
                         [](const ::testing::TestParamInfo<WordmarkCase>& info) {
                             // The cast suits whole scales only: 1.25 would be named AtScale1 and
                             // clash with scale 1.
                             return std::string(info.param.dark ? "Dark" : "Light") + "AtScale" +
                                    std::to_string(static_cast<int>(info.param.ratio));
                         });

// A scale, and a download and an upload rate that each leave their half empty or full, or so nearly
// so that the fill edge lies on the half's first or last device column. The rates change the texts
// before the wordmark, and with them where on the pixel grid it starts.
using SettledLabelCase = std::tuple<double, ThroughputRates>;

class SettledWordmark : public ::testing::TestWithParam<SettledLabelCase>
{
};

// Empty or full, a label is one colour all over: every pixel of its antialiased ink matches the
// label drawn unclipped.
TEST_P(SettledWordmark, LosesNoInkToTheFillEdge)
{
    FakeClock clock;
    MeterView view(clock);
    const auto [ratio, rates] = GetParam();
    view.apply({true, rates, bodyFont()});
    const QImage image = renderMeter(view, ratio, clock.nowMs() + kSettled);
    const PanelColours colours = panelColours(true);
    // The expected colour of each half. kMebi merely separates the nearly empty rates from the
    // nearly full ones: for {1, 10 * kMebi - 1} the download half is empty and the upload half has
    // its accent. A rate that leaves a half partly filled, such as 5 * kMebi, would not fit this
    // test.
    const std::array<std::tuple<QRectF, QString, Argb>, 2> halves{
        {{view.layout().wordmark[Readout::Download], kWordmarkFirst,
          rates.download >= kMebi ? kDownloadWordmarkAccent : colours.wordmarkEmpty},
         {view.layout().wordmark[Readout::Upload], kWordmarkSecond,
          rates.upload >= kMebi ? kUploadWordmarkAccent : colours.wordmarkEmpty}}};
    const QRectF& first = view.layout().wordmark[Readout::Download];
    const QRectF& second = view.layout().wordmark[Readout::Upload];
    // Runs from the left of the first half to the right of the second, so whatever lies between
    // them is compared too. Converting to device pixels rounds outwards: x = 10.3 at scale 1.25 is
    // 12.875, which becomes 12, and 8 with the margin.
    const QRectF wordmark(first.x(), first.y(), second.right() - first.x(), first.height());
    // A few device pixels around both halves, which stay clear of the readouts.
    const QRect area = QRectF(wordmark.x() * ratio, wordmark.y() * ratio, wordmark.width() * ratio,
                              wordmark.height() * ratio)
                           .toAlignedRect()
                           .adjusted(-4, -4, 4, 4);

    // Only the label's area is repainted in the copy. The painter's block closes before the pixels
    // are read back.
    QImage reference = image.copy();
    {
        const QFont label = MeterFonts::fromBody(bodyFont()).label;
        QPainter painter(&reference);
        // Source replaces what is there, so no trace of the rendered label shows through the
        // cleared area.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(
            QRectF(area.x() / ratio, area.y() / ratio, area.width() / ratio, area.height() / ratio),
            QColor::fromRgba(colours.background));
        // Back to blending, which the antialiased glyph edges need to mix with the background.
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setFont(label);
        for (const auto& [box, text, colour] : halves) {
            painter.setPen(QColor::fromRgba(colour));
            // drawText takes a baseline, so the top of the box is moved down by the font's ascent.
            painter.drawText(QPointF(box.x(), box.y() + QFontMetricsF(label).ascent()), text);
        }
    }
    int ink = 0;
    int differing = 0;
    // The right and bottom of a QRect are its last column and row, hence the inclusive bounds.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor expected = reference.pixelColor(x, y);
            ink += expected != QColor::fromRgba(colours.background) ? 1 : 0;
            differing += nearColour(image.pixelColor(x, y), expected, 2) ? 0 : 1;
        }
    }
    // Without any ink in the reference, a match would prove nothing about the label.
    EXPECT_GT(ink, 0);
    EXPECT_EQ(differing, 0) << "pixels of " << ink << " at scale " << ratio;
}

INSTANTIATE_TEST_SUITE_P(Scales, SettledWordmark,
                         ::testing::Combine(::testing::Values(1.0, 1.25, 1.5, 2.0),
                                            ::testing::Values(ThroughputRates{0, 0},
                                                              ThroughputRates{0, 10 * kMebi},
                                                              ThroughputRates{12 * kMebi, 0},
                                                              ThroughputRates{150 * kMebi, 37 * kMebi},
                                                              ThroughputRates{1, 10 * kMebi - 1})),
                         [](const ::testing::TestParamInfo<SettledLabelCase>& info) {
                             // {0, 10 * kMebi} and {1, 10 * kMebi - 1} both read EmptyFull, so the
                             // index keeps the names apart. The scale is multiplied by 100 to keep
                             // its fraction: 1.25 gives 125.
                             const ThroughputRates& rates = std::get<1>(info.param);
                             const auto state = [](double rate) { return rate >= kMebi ? "Full" : "Empty"; };
                             return std::string(state(rates.download)) + state(rates.upload) + "Rates" +
                                    std::to_string(info.index) + "AtScale" +
                                    std::to_string(static_cast<int>(std::get<0>(info.param) * 100));
                         });

TEST(Wordmark, DrainsFastFirstThenSlower)
{
    FakeClock clock;
    MeterView view(clock);
    view.apply({true, {10 * kMebi, 0}, bodyFont()});
    clock.advance(kSettled);
    // The drain has to start from a full half for the values below to hold.
    ASSERT_EQ(view.frameAt(clock.nowMs()).readouts[Readout::Download].fill, 1.0);

    view.apply({true, {0, 0}, bodyFont()});
    const std::int64_t start = clock.nowMs();
    // The duration should be divisible by 4; otherwise the last sample would fall short of the
    // animation's end.
    constexpr std::int64_t kQuarter = MeterView::kFillDurationMs / 4;
    std::vector<double> fills;
    for (std::int64_t t = 0; t <= MeterView::kFillDurationMs; t += kQuarter)
        fills.push_back(view.frameAt(start + t).readouts[Readout::Download].fill);
    ASSERT_EQ(fills.size(), 5u);
    EXPECT_EQ(fills.front(), 1.0);
    EXPECT_EQ(fills.back(), 0.0);
    // Five samples give four drops, compared in three neighbouring pairs: each must exceed the
    // next, and even the last must be above zero.
    for (std::size_t i = 1; i + 1 < fills.size(); ++i) {
        const double drop = fills[i - 1] - fills[i];
        const double next = fills[i] - fills[i + 1];
        EXPECT_GT(drop, next) << "quarter " << i;
        EXPECT_GT(next, 0) << "quarter " << i + 1;
    }
}

} // namespace
} // namespace pellora
