/*
 * Paints the usage graph offscreen and probes its pixels, then drives its selection with keys,
 * pointer and accessibility queries. The rendering tests turn a share of the half height into a
 * point that must lie inside or outside the drawn shape: 800 KB/s on a 1 MB/s scale reaches 0.78
 * of the way up, so a probe at 0.3 must show the download fill. Scale, layout and series live in
 * the widget, so positions are asked for after the series is set. The selection tests work on five
 * samples of a minute, the third of them a gap.
 */
#include "app/impl/history_window/usage_graph.h"

#include "app/core/meter/argb.h"
#include "app/core/meter/meter_colours.h"
#include "app/impl/theme/app_theme.h"

#include "tests/app/impl/history_window/usage_graph_fixture.h"
#include "tests/support/bracketing_translator.h"
#include "tests/support/meter_images.h"
#include "tests/support/paint_counter.h"
#include "tests/support/pixels.h"

#include <QAccessible>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

namespace pellora::history {
namespace {

using pellora::testing::PaintCounter;

using graph::GraphSeries;
using graph::SeriesKind;
using graph::SeriesShape;
using testing::around;
using testing::commonColour;
using testing::inkIn;
using testing::kAfternoon;
using testing::kGibi;
using testing::kKibi;
using testing::kMebi;
using testing::nearColour;
using testing::over;
using testing::renderGraph;
using testing::seriesOf;
using testing::tintedPixels;

constexpr std::int64_t kMinute = 60;
constexpr std::int64_t kDay = 86'400;
// The opacities the graph is expected to paint with, held here on their own. fill() and gapShade()
// work out the expected colours from them, so a change of either in the widget has to be made here
// too.
constexpr double kAreaOpacity = 0.22;
constexpr double kGapOpacity = 0.05;

using Figures = std::tuple<double, double, bool>;

// The last ten minutes a second at a time: quiet, then the newest minute busy.
GraphSeries liveSeries()
{
    // Samples 540 to 599 are the busy minute, the rightmost tenth of the plot.
    return seriesOf(SeriesKind::rate, SeriesShape::line, kAfternoon - 600, 1, 600, [](int i) {
        return i < 540 ? Figures{0, 0, false} : Figures{800 * kKibi, 400 * kKibi, false};
    });
}

// A day a minute at a time with two hours nobody measured in its middle.
GraphSeries dayWithGap()
{
    // Minutes 600 to 719 are the gap. On the 50 MB scale the measured figures reach 0.6 up and
    // 0.24 down.
    return seriesOf(SeriesKind::amount, SeriesShape::line, kAfternoon - kDay, kMinute, 1440, [](int i) {
        return i >= 600 && i < 720 ? Figures{0, 0, true} : Figures{30 * kMebi, 12 * kMebi, false};
    });
}

// A bar a day for thirty days, days 10 to 12 not measured.
GraphSeries monthWithGap()
{
    // 3 GB and 1.2 GB are 0.6 and 0.24 of the 5 GB scale, so probes at 0.3 above and 0.2 below the
    // axis land inside the bars.
    return seriesOf(SeriesKind::amount, SeriesShape::bars, kAfternoon - 30 * kDay, kDay, 30, [](int i) {
        return i >= 10 && i < 13 ? Figures{0, 0, true} : Figures{3 * kGibi, 1.2 * kGibi, false};
    });
}

// Twelve bars of thirty days, the newest the largest.
GraphSeries yearSeries()
{
    // On the 50 GB scale the newest bar reaches 0.8 up and 0.4 down, the others 0.16 and 0.08.
    return seriesOf(SeriesKind::amount, SeriesShape::bars, kAfternoon - 360 * kDay, 30 * kDay, 12, [](int i) {
        return i == 11 ? Figures{40 * kGibi, 20 * kGibi, false} : Figures{8 * kGibi, 4 * kGibi, false};
    });
}

struct RenderCase
{
    bool dark;
    // Device pixels to a logical one. The probes use logical coordinates, so the same checks hold
    // at each ratio.
    double ratio;
};

class UsageGraphRender : public ::testing::TestWithParam<RenderCase>
{
protected:
    UsageGraphRender()
    {
        graph_.resize(640, 260);
        graph_.setTheme(themeFor(GetParam().dark ? Brightness::Dark : Brightness::Light));
    }

    // Sets the series, then paints into an image, so the widget need not be on screen. above(),
    // below() and middleOf() read the layout and series as they stand, so a test calls this before
    // them.
    QImage show(GraphSeries series)
    {
        graph_.setSeries(std::move(series));
        return renderGraph(graph_, GetParam().ratio);
    }

    PanelColours colours() const { return panelColours(GetParam().dark); }
    // Opacity is set to 1 because the probed pixels are opaque: the expected colours must be
    // blended over a solid background too.
    Argb background() const { return withOpacity(colours().background, 1); }
    QColor fill(Argb accent) const { return over(withOpacity(accent, kAreaOpacity), background()); }
    QColor gapShade() const { return over(withOpacity(colours().number, kGapOpacity), background()); }

    // A point share of the half height above (download) or below (upload) the axis.
    double above(double share) const { return graph_.layout().axisY - share * half(); }
    double below(double share) const { return graph_.layout().axisY + share * half(); }
    // The distance from the axis to the plot's top. below() uses it as well, so a share stands for
    // the same figure in both directions.
    double half() const { return graph_.layout().axisY - graph_.layout().plot.top(); }
    // The middle of sample index's stretch.
    double middleOf(std::size_t index) const
    {
        // Dividing by 2.0 keeps the half second: with whole numbers the middle of a one second
        // sample would fall on its start.
        const auto& sample = graph_.series().samples[index];
        return xOf(graph_.layout().plot, graph_.series(), (sample.fromUtc + sample.untilUtc) / 2.0);
    }

    // The top label of the value axis is the scale's maximum, and ink shows it left of the plot.
    void expectMaximumLabel(const QImage& image, const std::string& label)
    {
        const GraphLayout layout = graph_.layout();
        // Guards the back() below. In a helper the assertion leaves only the helper, and the
        // calling test goes on.
        ASSERT_FALSE(layout.valueTicks.empty());
        EXPECT_EQ(layout.valueTicks.back().label, label);
        // Twelve logical pixels tall around the plot's top edge, and ending where the plot begins,
        // so that no line or bar can supply the ink.
        const QRectF box(0, layout.plot.top() - 6, layout.plot.left(), 12);
        EXPECT_FALSE(nearColour(inkIn(image, box, QColor::fromRgba(background())),
                                QColor::fromRgba(background()), 40));
    }

    UsageGraph graph_{QTimeZone::utc()};
};

TEST_P(UsageGraphRender, LiveLineRisesInDownloadFallsInUploadWithTheNewestAtTheRight)
{
    const QImage image = show(liveSeries());
    const QRectF& plot = graph_.layout().plot;
    // The scale is the round figure above the largest rate, not the 800 KB/s itself. The upload's
    // 400 KB/s reaches 0.39 of it, which puts the probe at 0.2 inside its area.
    EXPECT_EQ(graph_.maximum(), kMebi);
    const QColor download = commonColour(image, around(plot.right() - 5, above(0.3)));
    const QColor upload = commonColour(image, around(plot.right() - 5, below(0.2)));
    EXPECT_TRUE(nearColour(download, fill(kDownloadAccent))) << download;
    EXPECT_TRUE(nearColour(upload, fill(kUploadAccent))) << upload;
    // The quiet minutes on the left leave the background.
    const QColor quiet = commonColour(image, around(plot.left() + 20, above(0.3)));
    EXPECT_TRUE(nearColour(quiet, QColor::fromRgba(background()))) << quiet;
    // The newest second's figures reach the plot's right edge, the line flat along its top.
    EXPECT_GT(tintedPixels(image, QRectF(plot.right() - 1, above(0.3), 1, 10)), 0);
    expectMaximumLabel(image, "1 MB/s");
}

TEST_P(UsageGraphRender, DayLineShadesItsGapAndDrawsNothingThere)
{
    const QImage image = show(dayWithGap());
    // Sample 660 is halfway through the gap of 600 to 719.
    const double gapMiddle = middleOf(660);
    const QColor shade = commonColour(image, around(gapMiddle, above(0.3)));
    const QColor shadeBelow = commonColour(image, around(gapMiddle, below(0.3)));
    EXPECT_TRUE(nearColour(shade, gapShade())) << shade;
    EXPECT_TRUE(nearColour(shadeBelow, gapShade())) << shadeBelow;
    // No accent in the gap, not even along the axis: a gap is no zero.
    const double gapLeft = middleOf(602);
    // The box runs from minute 602 to 717, not from edge to edge. A minute is less than half a
    // pixel wide here, so this keeps about a pixel clear of the lines that end at the gap.
    const double gapRight = middleOf(717);
    const QRectF& plot = graph_.layout().plot;
    EXPECT_EQ(tintedPixels(image, QRectF(gapLeft, plot.top(), gapRight - gapLeft, plot.height())), 0);
    // The control for the check above: a box of the same width over measured minutes does find the
    // accents, so a count of zero means an empty gap and not a blind probe.
    EXPECT_GT(tintedPixels(image, QRectF(middleOf(300), plot.top(), gapRight - gapLeft, plot.height())), 0);
    const QColor before = commonColour(image, around(middleOf(300), above(0.3)));
    EXPECT_TRUE(nearColour(before, fill(kDownloadAccent))) << before;
    expectMaximumLabel(image, "50 MB");
}

TEST_P(UsageGraphRender, MonthBarsRiseAndFallInTheAccentsAroundAShadedGap)
{
    const QImage image = show(monthWithGap());
    // The first and last bars and the two on either side of the gap, where a shift by one day
    // would show.
    for (const std::size_t day : {0U, 9U, 13U, 29U}) {
        const QColor download = commonColour(image, around(middleOf(day), above(0.3), 2));
        const QColor upload = commonColour(image, around(middleOf(day), below(0.2), 2));
        // Bars are painted in the solid accent, unlike the translucent area under a line.
        EXPECT_TRUE(nearColour(download, QColor::fromRgba(kDownloadAccent))) << day << " " << download;
        EXPECT_TRUE(nearColour(upload, QColor::fromRgba(kUploadAccent))) << day << " " << upload;
    }
    const QColor gap = commonColour(image, around(middleOf(11), above(0.3), 2));
    const QColor gapBelow = commonColour(image, around(middleOf(11), below(0.2), 2));
    EXPECT_TRUE(nearColour(gap, gapShade())) << gap;
    EXPECT_TRUE(nearColour(gapBelow, gapShade())) << gapBelow;
    expectMaximumLabel(image, "5 GB");
}

TEST_P(UsageGraphRender, YearBarsPutTheNewestMonthAtTheRight)
{
    const QImage image = show(yearSeries());
    // 40 GB of a 50 GB scale: only the newest bar reaches 0.6 of the way up.
    const QColor newest = commonColour(image, around(middleOf(11), above(0.6), 2));
    const QColor oldest = commonColour(image, around(middleOf(0), above(0.6), 2));
    EXPECT_TRUE(nearColour(newest, QColor::fromRgba(kDownloadAccent))) << newest;
    EXPECT_TRUE(nearColour(oldest, QColor::fromRgba(background()))) << oldest;
    // The newest upload is 20 GB of 50, so it reaches 0.4 and covers the probe at 0.3.
    const QColor newestUp = commonColour(image, around(middleOf(11), below(0.3), 2));
    EXPECT_TRUE(nearColour(newestUp, QColor::fromRgba(kUploadAccent))) << newestUp;
    expectMaximumLabel(image, "50 GB");
}

TEST_P(UsageGraphRender, LogarithmicMappingLiftsSmallFigures)
{
    // 10 KB/s against a 1 MB/s maximum: a hundredth of the way up on a linear axis, two thirds on a
    // logarithmic one.
    GraphSeries series = seriesOf(SeriesKind::rate, SeriesShape::line, kAfternoon - 600, 1, 600, [](int i) {
        // The first sample alone holds the scale at 1 MB/s. The probe sits near the right edge,
        // where it meets only the 10 KB/s ones.
        return Figures{i == 0 ? kMebi : 10 * kKibi, 10 * kKibi, false};
    });
    QImage image = show(series);
    const auto at = [&](const QImage& shown) {
        return commonColour(shown, around(graph_.layout().plot.right() - 40, above(0.5)));
    };
    EXPECT_TRUE(nearColour(at(image), QColor::fromRgba(background()))) << at(image);
    // Only the mapping changes and the series is not set again. The probe at 0.5 lies between the
    // two heights, so the same spot goes from background to fill.
    graph_.setMapping(graph::Mapping::Logarithmic);
    image = renderGraph(graph_, GetParam().ratio);
    EXPECT_TRUE(nearColour(at(image), fill(kDownloadAccent))) << at(image);
}

INSTANTIATE_TEST_SUITE_P(Appearances, UsageGraphRender,
                         ::testing::Values(RenderCase{false, 1}, RenderCase{true, 1}, RenderCase{false, 2},
                                           RenderCase{true, 2}),
                         [](const ::testing::TestParamInfo<RenderCase>& info) {
                             // Gives names such as LightAtScale1 and DarkAtScale2. GoogleTest
                             // needs them unique, and the cast cuts fractions: a ratio of 1.5
                             // would also be called AtScale1.
                             return std::string(info.param.dark ? "Dark" : "Light") + "AtScale" +
                                    std::to_string(static_cast<int>(info.param.ratio));
                         });

// Five minutes from 14:05 UTC, the third not measured.
GraphSeries fiveMinutes(std::int64_t fromUtc = kAfternoon + 5 * kMinute)
{
    return seriesOf(SeriesKind::amount, SeriesShape::line, fromUtc, kMinute, 5, [](int i) {
        // The added i bytes make the samples differ although each still reads as 1.2 MB. The gap
        // belongs to the index and not to the time, so a series that starts a minute later has its
        // gap a minute later.
        return i == 2 ? Figures{0, 0, true} : Figures{1.2 * kMebi + i, 80 * kKibi, false};
    });
}

class UsageGraphSelection : public ::testing::Test
{
protected:
    UsageGraphSelection()
    {
        graph_.resize(640, 260);
        graph_.setSeries(fiveMinutes());
    }

    // Asks through the interface a screen reader would use: the name is the graph's own until a
    // sample is selected, then that sample's text. Qt keeps the interface, so it is not deleted
    // here.
    QString spoken() { return QAccessible::queryAccessibleInterface(&graph_)->text(QAccessible::Name); }

    void press(Qt::Key key) { QTest::keyClick(&graph_, key); }

    // Moves the pointer to x, ten pixels above the axis, with no button down. Qt drops such a move
    // for a widget without mouse tracking, so this relies on the graph having it on. sendEvent
    // returns after delivery, so the selection can be checked at once.
    void hover(double x)
    {
        const QPointF at(x, graph_.layout().axisY - 10);
        QMouseEvent move(QEvent::MouseMove, at, graph_.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&graph_, &move);
    }

    UsageGraph graph_{QTimeZone::utc()};
};

TEST_F(UsageGraphSelection, ArrowKeysHomeAndEndStepThroughTheSamplesAndAssistiveTechnologyReadsEach)
{
    // Strong focus means that both Tab and a click bring the keyboard to the graph.
    EXPECT_EQ(graph_.focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&graph_)->role(), QAccessible::Chart);
    EXPECT_EQ(spoken(), "Usage graph");
    EXPECT_FALSE(graph_.selected());

    press(Qt::Key_Left); // nothing selected: start at the newest
    EXPECT_EQ(spoken(), "14:09–14:10 ↓ 1.2 MB ↑ 80.0 KB");
    press(Qt::Key_Left);
    EXPECT_EQ(spoken(), "14:08–14:09 ↓ 1.2 MB ↑ 80.0 KB");
    // A gap is a stop of its own: the keys do not skip it, and it is read as not measured rather
    // than as zero.
    press(Qt::Key_Left);
    EXPECT_EQ(spoken(), "14:07–14:08 not measured");
    press(Qt::Key_Home);
    EXPECT_EQ(spoken(), "14:05–14:06 ↓ 1.2 MB ↑ 80.0 KB");
    EXPECT_EQ(graph_.selected(), 0U);
    press(Qt::Key_Left); // stays at the oldest
    EXPECT_EQ(graph_.selected(), 0U);
    press(Qt::Key_Right);
    EXPECT_EQ(graph_.selected(), 1U);
    press(Qt::Key_End);
    EXPECT_EQ(graph_.selected(), 4U);
    press(Qt::Key_Right); // stays at the newest
    EXPECT_EQ(graph_.selected(), 4U);
    EXPECT_EQ(graph_.selectedText(), spoken());
}

TEST_F(UsageGraphSelection, ItsNameAndAGapsTextAreTranslated)
{
    // The fixture's graph was built before this translator, so the name is checked on a second
    // graph built after it. The gap's text is checked on the first one, since it is made when the
    // sample is selected.
    const testing::BracketingTranslator translator("pellora::history::UsageGraph");
    UsageGraph graph(QTimeZone::utc());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&graph)->text(QAccessible::Name), "[Usage graph]");
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    // The third step back: samples 4, 3, then 2, which is the gap.
    press(Qt::Key_Left);
    EXPECT_EQ(spoken(), "14:07–14:08 [not measured]");
}

TEST_F(UsageGraphSelection, HoverShowsTheFiguresUnderThePointerUntilItLeaves)
{
    const QRectF readout = graph_.layout().readout;
    const QRectF figures(readout.left(), readout.top(), readout.width() / 3, readout.height());
    // A hint in the unit colour until a sample is selected, then its figures in the number colour.
    const Argb background = withOpacity(panelColours(false).background, 1);
    const QColor figuresInk = over(panelColours(false).number, background);
    // Paints the graph anew at each call, so that every check sees the selection of that moment.
    const auto ink = [&] { return inkIn(renderGraph(graph_, 1), figures, QColor::fromRgba(background)); };
    EXPECT_FALSE(nearColour(ink(), figuresInk, 40)) << ink();

    // 14:08:30, the middle of the fourth sample.
    hover(xOf(graph_.layout().plot, graph_.series(), kAfternoon + 8 * kMinute + 30));
    EXPECT_EQ(graph_.selected(), 3U);
    EXPECT_EQ(spoken(), "14:08–14:09 ↓ 1.2 MB ↑ 80.0 KB");
    EXPECT_TRUE(nearColour(ink(), figuresInk, 40)) << ink();

    hover(graph_.layout().plot.left() - 4); // over the value labels: no sample
    EXPECT_FALSE(graph_.selected());
    // One second into the oldest sample, just inside the plot's left edge.
    hover(xOf(graph_.layout().plot, graph_.series(), kAfternoon + 5 * kMinute + 1));
    EXPECT_EQ(graph_.selected(), 0U);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&graph_, &leave);
    EXPECT_FALSE(graph_.selected());
    EXPECT_EQ(spoken(), "Usage graph");
}

TEST_F(UsageGraphSelection, TheSelectionKeepsItsTimeAsTheSeriesMovesOn)
{
    press(Qt::Key_End);
    ASSERT_EQ(graph_.selected(), 4U);
    // The selected sample starts at 14:09. In a series that begins at 14:06 that is index 3, so
    // the index has to change for the time to stay.
    graph_.setSeries(fiveMinutes(kAfternoon + 6 * kMinute));
    EXPECT_EQ(graph_.selected(), 3U);
    EXPECT_EQ(spoken(), "14:09–14:10 ↓ 1.2 MB ↑ 80.0 KB");
    // Selects 14:06–14:07, the sample the next series no longer holds.
    press(Qt::Key_Home);
    graph_.setSeries(fiveMinutes(kAfternoon + 7 * kMinute)); // 14:06 is gone: the oldest is next
    EXPECT_EQ(graph_.selected(), 0U);
    EXPECT_EQ(spoken(), "14:07–14:08 ↓ 1.2 MB ↑ 80.0 KB");
}

TEST_F(UsageGraphSelection, RepaintsOnlyForANewSeriesThemeOrSelection)
{
    PaintCounter counter(graph_);
    graph_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&graph_));
    // The first paint has to be over before anything is counted, or it would be charged to the
    // first change.
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }));
    // Each request is handed over, and painted, before the next is made.
    const auto paintsAfter = [&](const auto& change) {
        const int before = counter.paints;
        change();
        QCoreApplication::processEvents();
        return counter.paints - before;
    };
    // Ten seconds into the second sample. A minute is a fifth of the plot's width, so two pixels
    // further on is still the same sample.
    const double second = xOf(graph_.layout().plot, graph_.series(), kAfternoon + 6 * kMinute + 10);
    // A series equal to the one shown asks for no paint; nor does the theme already in use.
    EXPECT_EQ(paintsAfter([&] { graph_.setSeries(fiveMinutes()); }), 0);
    EXPECT_EQ(paintsAfter([&] { graph_.setTheme(themeFor(Brightness::Light)); }), 0);
    EXPECT_EQ(paintsAfter([&] { hover(second); }), 1);
    EXPECT_EQ(paintsAfter([&] { hover(second + 2); }), 0); // the same sample
    // The selection moves from index 1 to 0 to stay on 14:06 as well, but series and selection
    // together cost a single paint.
    EXPECT_EQ(paintsAfter([&] { graph_.setSeries(fiveMinutes(kAfternoon + 6 * kMinute)); }), 1);
    EXPECT_EQ(paintsAfter([&] { graph_.setTheme(themeFor(Brightness::Dark)); }), 1);
}

TEST(UsageGraphEmpty, PaintsItsAxesAndIgnoresTheKeys)
{
    UsageGraph graph(QTimeZone::utc());
    graph.resize(320, 160);
    graph.setSeries({});
    QTest::keyClick(&graph, Qt::Key_End);
    QTest::keyClick(&graph, Qt::Key_Left);
    EXPECT_FALSE(graph.selected());
    // With no data the scale ends at 1 and not at 0, so a figure divided by it stays finite.
    EXPECT_EQ(graph.maximum(), 1);
    const QImage image = renderGraph(graph, 1);
    const Argb background = withOpacity(panelColours(false).background, 1);
    const QRectF& plot = graph.layout().plot;
    // The box is the whole plot: the background must be its commonest colour, whatever thin axis
    // lines cross it.
    EXPECT_TRUE(nearColour(commonColour(image, plot), QColor::fromRgba(background)));
    EXPECT_EQ(tintedPixels(image, plot), 0);
}

TEST(UsageGraphScale, FollowsItsViewAndStartsAfreshForAnother)
{
    UsageGraph graph(QTimeZone::utc());
    const auto live = [](double rate) {
        return seriesOf(SeriesKind::rate, SeriesShape::line, kAfternoon - 600, 1, 600, [rate](int) {
            return Figures{rate, 0, false};
        });
    };
    graph.setSeries(live(3 * kMebi));
    // 3 MB/s takes a scale of 5 MB/s, which the much smaller rates of the next series do not bring
    // down at once.
    EXPECT_EQ(graph.maximum(), 5 * kMebi);
    graph.setSeries(live(100 * kKibi)); // falls only once the data stay well below
    EXPECT_EQ(graph.maximum(), 5 * kMebi);
    graph.setSeries(
        seriesOf(SeriesKind::amount, SeriesShape::line, kAfternoon - kDay, kMinute, 1440, [](int) {
            return Figures{100 * kKibi, 0, false};
        }));
    // Going from rates to amounts drops the 5 MB kept for the live view: the new scale fits its
    // own data exactly.
    EXPECT_EQ(graph.maximum(), 100 * kKibi);
    // Gaps count for nothing.
    graph.setSeries(
        seriesOf(SeriesKind::amount, SeriesShape::line, kAfternoon - kDay, kMinute, 1440, [](int i) {
            // The first sample is a gap that carries 9 GB. If it counted, the maximum would leave
            // 100 KB far behind.
            return Figures{i == 0 ? 9 * kGibi : 100 * kKibi, 0, i == 0};
        }));
    EXPECT_EQ(graph.maximum(), 100 * kKibi);
}

} // namespace
} // namespace pellora::history
