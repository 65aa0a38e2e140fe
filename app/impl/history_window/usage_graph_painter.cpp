/*
 * Lays out and paints the usage graph, and finds the sample at a horizontal position. layoutGraph
 * derives the plot, axis and value ticks from the size, the fonts and the scale, and both painting
 * and hit testing rest on it, so they agree as long as they are given the same inputs.
 * paintUsageGraph then works from back to front: background, gaps and grid, data, selected point,
 * axes, readout. The helpers share one Painting, which turns times and values into coordinates.
 * Download and upload go through the same code with a direction of 1 or -1.
 */
#include "app/impl/history_window/usage_graph_painter.h"

#include "app/core/graph/time_axis.h"
#include "app/core/meter/argb.h"
#include "app/core/meter/meter_colours.h"
#include "app/impl/meter/meter_fonts.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace pellora::history {
namespace {

constexpr double kPadding = 10;
constexpr double kRowGap = 8;
constexpr double kLabelGap = 6;
constexpr double kTickLength = 4;
constexpr int kReadoutSize = 12;
// How far apart value labels stay, in label heights.
constexpr double kTickSpacing = 1.8;
constexpr double kLineWidth = 1.5;
constexpr double kAreaOpacity = 0.22;
constexpr double kGapOpacity = 0.05;
constexpr double kHatchOpacity = 0.1;
constexpr double kHatchSpacing = 7;
constexpr double kSelectionOpacity = 0.12;
constexpr double kCursorOpacity = 0.35;
constexpr double kMarkerRadius = 3.5;
constexpr double kTimeGridOpacity = 0.05;
constexpr double kLegendDot = 7;
// The share of a bar's stretch left empty on each side of it.
constexpr double kBarInset = 0.14;
// The graph's texts translate in the graph widget's context.
constexpr const char* kContext = "pellora::history::UsageGraph";
// Only marked for translation here and translated when painted, so a language chosen at run time
// applies. The context must be spelt as in kContext, or the lookup finds nothing.
const char* const kHint =
    QT_TRANSLATE_NOOP("pellora::history::UsageGraph", "Point at the graph or press ← → for exact figures");

QColor colour(Argb argb)
{
    return QColor::fromRgba(argb);
}

// A colour's hue at an opacity of its own, whatever alpha it came with.
QColor tinted(Argb argb, double opacity)
{
    return colour(withOpacity(argb, opacity));
}

double snapped(double value, double ratio)
{
    // Rounds to the device pixel grid and back: at a ratio of 2, 10.3 becomes 21 / 2 = 10.5, and
    // at a ratio of 1 it becomes 10. Edges placed this way fill whole pixels instead of blurring
    // over two.
    return std::round(value * ratio) / ratio;
}

// A horizontal or vertical line one logical pixel thick, on whole device pixels.
void hairline(QPainter& painter, QPointF from, QPointF to, const QColor& ink, double ratio)
{
    // At a ratio of 1.25 this is one device pixel, 0.8 logical, and at 1.5 it is two. The lower
    // bound keeps a line visible at ratios under one half.
    const double thickness = std::max(1.0, std::round(ratio)) / ratio;
    if (from.y() == to.y())
        painter.fillRect(QRectF(from.x(), snapped(from.y(), ratio), to.x() - from.x(), thickness), ink);
    else
        painter.fillRect(QRectF(snapped(from.x(), ratio), from.y(), thickness, to.y() - from.y()), ink);
}

graph::Measure measureOf(graph::SeriesKind kind)
{
    return kind == graph::SeriesKind::rate ? graph::Measure::Rate : graph::Measure::Amount;
}

double centreOf(const graph::GraphSample& sample)
{
    return (static_cast<double>(sample.fromUtc) + static_cast<double>(sample.untilUtc)) / 2;
}

// What each painting step needs, gathered for one call. It holds references to the painter, frame
// and layout, so it must not outlive them.
struct Painting
{
    QPainter& painter;
    const GraphFrame& frame;
    const GraphLayout& layout;
    PanelColours colours;
    double ratio;
    QSizeF size;

    double half() const { return layout.axisY - layout.plot.top(); }
    double x(double utc) const { return xOf(layout.plot, frame.series, utc); }

    // The height of a position on the value axis (0 at the axis, 1 at the maximum): positive up
    // (download), negative down (upload).
    double atPosition(double position, double direction) const
    {
        // Widget coordinates grow downwards, hence the minus. With the axis at 135 and a half
        // height of 95, position 0.5 lands at 87.5 for download and at 182.5 for upload.
        return layout.axisY - direction * position * half();
    }
    double y(double value, double direction) const
    {
        return atPosition(graph::axisPosition(value, frame.maximum, frame.mapping), direction);
    }

    // The full-height stretch of the plot that a sample covers, cut to the plot's sides. It is at
    // least one device pixel wide, so a minute in a long span does not vanish.
    QRectF column(const graph::GraphSample& sample) const
    {
        const double left =
            snapped(std::max(x(static_cast<double>(sample.fromUtc)), layout.plot.left()), ratio);
        const double right =
            snapped(std::min(x(static_cast<double>(sample.untilUtc)), layout.plot.right()), ratio);
        return {left, layout.plot.top(), std::max(right - left, 1 / ratio), layout.plot.height()};
    }
};

// A flat shade crossed by diagonal hatching, set apart from a selected stretch's plain band.
void paintGap(const Painting& p, const QRectF& column)
{
    QPainter& painter = p.painter;
    painter.fillRect(column, tinted(p.colours.number, kGapOpacity));
    painter.save();
    // Intersecting keeps a clip the caller may have set, and the restore below takes this one off
    // again.
    painter.setClipRect(column, Qt::IntersectClip);
    painter.setPen(QPen(tinted(p.colours.number, kHatchOpacity), 1));
    // Each line rises by the column's full height while moving right by the same amount. Starting
    // one height to the left is what lets the hatching fill the lower right and the upper left
    // corner alike.
    for (double offset = -column.height(); offset < column.width(); offset += kHatchSpacing)
        painter.drawLine(QPointF(column.left() + offset, column.bottom()),
                         QPointF(column.left() + offset + column.height(), column.top()));
    painter.restore();
}

void paintBackdrop(const Painting& p)
{
    // Each run of gaps is one stretch, so the narrow columns of neighbouring minutes never overlap.
    const auto& samples = p.frame.series.samples;
    for (std::size_t index = 0; index < samples.size();) {
        if (!samples[index].gap) {
            ++index;
            continue;
        }
        // The run starts as a copy of its first gap and takes over the end of each following one.
        // The inner loop moves index past the run, so the outer loop goes on behind it.
        graph::GraphSample run = samples[index];
        for (; index < samples.size() && samples[index].gap; ++index)
            run.untilUtc = samples[index].untilUtc;
        paintGap(p, p.column(run));
    }
    // Only bars get a band; a line graph marks its selection later, on top of the data.
    if (p.frame.selected && p.frame.series.shape == graph::SeriesShape::bars)
        p.painter.fillRect(p.column(samples[*p.frame.selected]), tinted(p.colours.number, kSelectionOpacity));

    const QRectF& plot = p.layout.plot;
    for (const auto& tick : p.layout.valueTicks) {
        // The zero line is left to paintAxes, which draws it over the data in a stronger colour.
        if (tick.value == 0)
            continue;
        for (const double direction : {1.0, -1.0}) {
            const double y = p.atPosition(tick.position, direction);
            hairline(p.painter, {plot.left(), y}, {plot.right(), y}, colour(p.colours.divider), p.ratio);
        }
    }
}

// A point a sample at the middle of its stretch, each run between gaps held flat out to the ends
// of its first and last stretches, so the newest sample reaches the time it was measured to.
void paintLines(const Painting& p, double direction, Argb accent, double graph::GraphSample::*value)
{
    const auto& samples = p.frame.series.samples;
    QPainter& painter = p.painter;
    std::size_t index = 0;
    while (index < samples.size()) {
        if (samples[index].gap) {
            ++index;
            continue;
        }
        QPolygonF line;
        // Each pass handles one run without gaps. Samples 0–60 and 60–120 give points at 0, 30, 90
        // and 120, and a run of a single sample still gives a flat line across its stretch.
        const std::size_t first = index;
        line << QPointF(p.x(static_cast<double>(samples[first].fromUtc)),
                        p.y(samples[first].*value, direction));
        for (; index < samples.size() && !samples[index].gap; ++index)
            line << QPointF(p.x(centreOf(samples[index])), p.y(samples[index].*value, direction));
        const auto& last = samples[index - 1];
        line << QPointF(p.x(static_cast<double>(last.untilUtc)), p.y(last.*value, direction));

        // The same outline, closed down to the axis, is filled first so that the line lies over
        // its own shade.
        QPolygonF area = line;
        area << QPointF(line.back().x(), p.layout.axisY) << QPointF(line.front().x(), p.layout.axisY);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tinted(accent, kAreaOpacity));
        painter.drawPolygon(area);
        QPen pen(colour(accent), kLineWidth);
        pen.setJoinStyle(Qt::RoundJoin);
        // A flat cap ends exactly at the last point, where a round or square one would reach into
        // the gap beside it.
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(line);
    }
}

void paintBars(const Painting& p, double direction, Argb accent, double graph::GraphSample::*value)
{
    for (const auto& sample : p.frame.series.samples) {
        if (sample.gap)
            continue;
        const QRectF column = p.column(sample);
        // A column 20 wide at a ratio of 1 has an inset of 2.8, rounded to 3, which leaves a bar
        // of 14. For a column of one device pixel the inset rounds to 0, so the bar keeps the
        // whole width.
        const double inset = snapped(column.width() * kBarInset, p.ratio);
        const double top = snapped(p.y(sample.*value, direction), p.ratio);
        // An upload bar's top lies below the axis, so the two ends are put in order to give a
        // positive height.
        const QRectF bar(QPointF(column.left() + inset, std::min(top, p.layout.axisY)),
                         QPointF(column.right() - inset, std::max(top, p.layout.axisY)));
        if (bar.width() > 0 && bar.height() > 0)
            p.painter.fillRect(bar, colour(accent));
    }
}

void paintSelectedPoint(const Painting& p)
{
    if (!p.frame.selected || p.frame.series.shape != graph::SeriesShape::line)
        return;
    const auto& sample = p.frame.series.samples[*p.frame.selected];
    const double x = p.x(centreOf(sample));
    hairline(p.painter, {x, p.layout.plot.top()}, {x, p.layout.plot.bottom()},
             tinted(p.colours.number, kCursorOpacity), p.ratio);
    // A gap has no figures to mark, so it gets the cursor line alone.
    if (sample.gap)
        return;
    // The outline in the background colour sets the markers off from the line they sit on.
    p.painter.setPen(QPen(colour(p.colours.background), kLineWidth));
    for (const auto& [direction, accent, value] :
         {std::tuple{1.0, kDownloadAccent, sample.received}, std::tuple{-1.0, kUploadAccent, sample.sent}}) {
        p.painter.setBrush(colour(accent));
        p.painter.drawEllipse(QPointF(x, p.y(value, direction)), kMarkerRadius, kMarkerRadius);
    }
}

void paintAxes(const Painting& p)
{
    QPainter& painter = p.painter;
    const QRectF& plot = p.layout.plot;
    const QFontMetricsF metrics(p.frame.fonts.label);
    painter.setFont(p.frame.fonts.label);
    painter.setPen(colour(p.colours.unit));
    for (const auto& tick : p.layout.valueTicks) {
        const QString label = QString::fromStdString(tick.label);
        for (const double direction : {1.0, -1.0}) {
            const double y = p.atPosition(tick.position, direction);
            // The box is as high as a text line and centred on the tick, and it ends a label gap
            // short of the plot, so labels of different lengths line up on the right.
            const QRectF box(0, y - metrics.height() / 2, plot.left() - kLabelGap, metrics.height());
            painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, label);
            // Zero has the same place in both directions, and a second pass would draw its label
            // over itself.
            if (tick.value == 0)
                break;
        }
    }
    hairline(painter, {plot.left(), p.layout.axisY}, {plot.right(), p.layout.axisY}, colour(p.colours.unit),
             p.ratio);

    const graph::TimeAxis axis =
        graph::timeAxis(p.frame.series.fromUtc, p.frame.series.untilUtc, p.frame.zone, plot.width(),
                        metrics.horizontalAdvance(QLatin1Char('0')));
    const double width = p.size.width();
    for (const auto& tick : axis.ticks) {
        const double x = plot.left() + tick.position * plot.width();
        hairline(painter, {x, plot.top()}, {x, plot.bottom()}, tinted(p.colours.divider, kTimeGridOpacity),
                 p.ratio);
        hairline(painter, {x, plot.bottom()}, {x, plot.bottom() + kTickLength}, colour(p.colours.divider),
                 p.ratio);
        const QString label = QString::fromStdString(tick.label);
        const double labelWidth = metrics.horizontalAdvance(label);
        // Labels are centred on their tick but kept within the widget: in a width of 640, a label
        // 60 wide at 620 would run from 590 to 650 and is moved to start at 580. The inner maximum
        // keeps the upper bound from falling below 0, which std::clamp does not allow.
        const double left = std::clamp(x - labelWidth / 2, 0.0, std::max(0.0, width - labelWidth));
        // Text drawn at a point starts on its baseline, so the ascent is added to bring its top
        // below the tick.
        painter.drawText(QPointF(left, plot.bottom() + kTickLength + 2 + metrics.ascent()), label);
    }
}

void paintReadout(const Painting& p)
{
    QPainter& painter = p.painter;
    const QRectF& row = p.layout.readout;
    const QFontMetricsF labels(p.frame.fonts.label);
    // The legend is laid out from the right edge inwards, each entry as text, then dot, then
    // space. Upload comes first in the loop and so stands rightmost, and what is left of the row
    // goes to the readout.
    double right = row.right();
    painter.setFont(p.frame.fonts.label);
    for (const auto& [name, accent] :
         {std::pair{QT_TRANSLATE_NOOP("pellora::history::UsageGraph", "Upload"), kUploadAccent},
          std::pair{QT_TRANSLATE_NOOP("pellora::history::UsageGraph", "Download"), kDownloadAccent}}) {
        const QString text = QCoreApplication::translate(kContext, name);
        right -= labels.horizontalAdvance(text);
        painter.setPen(colour(p.colours.unit));
        painter.drawText(QRectF(right, row.top(), labels.horizontalAdvance(text), row.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text);
        right -= kLegendDot + 4;
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour(accent));
        painter.drawEllipse(QRectF(right, row.center().y() - kLegendDot / 2, kLegendDot, kLegendDot));
        right -= 2 * kRowGap;
    }
    const bool hint = p.frame.selectedText.empty();
    const QFont& font = hint ? p.frame.fonts.label : p.frame.fonts.readout;
    painter.setFont(font);
    painter.setPen(colour(hint ? p.colours.unit : p.colours.number));
    const QString text =
        hint ? QCoreApplication::translate(kContext, kHint) : QString::fromStdString(p.frame.selectedText);
    // In a narrow widget the legend can use up the row. The width then stops at 0 instead of
    // turning negative, and the text is shortened to whatever room there is.
    const QRectF box(row.left(), row.top(), std::max(0.0, right - row.left()), row.height());
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(font).elidedText(text, Qt::ElideRight, box.width()));
}

} // namespace

GraphFonts GraphFonts::fromBody(const QFont& body)
{
    QFont readout(body);
    readout.setPixelSize(kReadoutSize);
    readout.setWeight(QFont::DemiBold);
    return {MeterFonts::fromBody(body).unit, readout};
}

// Works from the top down and then across, since the plot's left edge depends on the labels and
// those depend on the height. With a height of 260, a label height of 14 and a readout height of
// 15, the readout ends at 25, the plot runs from 40 to 230, the axis is at 135, and there is room
// for int(95 / 25.2) + 1 = 4 ticks.
GraphLayout layoutGraph(QSizeF size, const GraphFonts& fonts, double maximum, graph::Mapping mapping,
                        graph::SeriesKind kind)
{
    const QFontMetricsF label(fonts.label);
    const QFontMetricsF readout(fonts.readout);
    GraphLayout layout;
    layout.readout = QRectF(kPadding, kPadding, std::max(0.0, size.width() - 2 * kPadding), readout.height());
    // Half a label's height is left free because the topmost value label is centred on the plot's
    // upper edge.
    const double top = layout.readout.bottom() + kRowGap + label.height() / 2;
    // Below the plot there must be room for the tick marks and the time labels. In a widget too
    // low for that, the bottom meets the top and the plot has next to no height, but never a
    // negative one.
    const double bottom = std::max(top, size.height() - kPadding - label.height() - kTickLength - 2);
    layout.axisY = std::round((top + bottom) / 2);
    const double half = std::max(0.0, layout.axisY - top);
    const int maxTicks = std::max(2, static_cast<int>(half / (label.height() * kTickSpacing)) + 1);
    layout.valueTicks = graph::axisTicks(maximum, mapping, measureOf(kind), maxTicks);
    // The widest value label decides how far the plot moves to the right.
    double gutter = 0;
    for (const auto& tick : layout.valueTicks)
        gutter = std::max(gutter, label.horizontalAdvance(QString::fromStdString(tick.label)));
    const double left = std::round(kPadding + gutter + kLabelGap);
    const double right = std::max(left, size.width() - 2 * kPadding);
    // Built from the axis outwards by the same half height, so equal download and upload values
    // reach equally far even after the axis was rounded.
    layout.plot = QRectF(QPointF(left, layout.axisY - half), QPointF(right, layout.axisY + half));
    return layout;
}

double xOf(const QRectF& plot, const graph::GraphSeries& series, double utc)
{
    const double span = static_cast<double>(series.untilUtc - series.fromUtc);
    // A series without a span cannot be divided by, so everything falls on the right edge.
    if (span <= 0)
        return plot.right();
    // With a plot from 60 to 620 and a series from 0 to 600, time 150 is a quarter of the way and
    // lands at 200.
    return plot.left() + (utc - static_cast<double>(series.fromUtc)) / span * plot.width();
}

// The reverse of xOf, for samples in order of time that do not overlap. Both the plot and each
// sample include their start but not their end, so with 0–60 and 60–120, time 60 belongs to the
// second. Nothing is returned outside the plot or where no sample covers the time.
std::optional<std::size_t> sampleAt(const QRectF& plot, const graph::GraphSeries& series, double x)
{
    if (x < plot.left() || x >= plot.right() || plot.width() <= 0)
        return std::nullopt;
    const double span = static_cast<double>(series.untilUtc - series.fromUtc);
    const double utc = static_cast<double>(series.fromUtc) + (x - plot.left()) / plot.width() * span;
    const auto& samples = series.samples;
    // This finds the first sample starting after the time, so only the one before it can contain
    // the time, and its end is checked next.
    const auto after =
        std::upper_bound(samples.begin(), samples.end(), utc, [](double time, const graph::GraphSample& s) {
            return time < static_cast<double>(s.fromUtc);
        });
    if (after == samples.begin() || utc >= static_cast<double>(std::prev(after)->untilUtc))
        return std::nullopt;
    return static_cast<std::size_t>(std::prev(after) - samples.begin());
}

void paintUsageGraph(QPainter& painter, QSizeF size, const GraphFrame& frame)
{
    const GraphLayout layout =
        layoutGraph(size, frame.fonts, frame.maximum, frame.mapping, frame.series.kind);
    const Painting p{painter, frame, layout, panelColours(frame.dark), painter.device()->devicePixelRatioF(),
                     size};
    QColor background = colour(p.colours.background);
    // The fill must be opaque whatever alpha the panel colour has, as the widget promises Qt to
    // cover all its pixels.
    background.setAlpha(255);
    painter.fillRect(QRectF(QPointF(0, 0), size), background);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    paintBackdrop(p);
    painter.save();
    // The clip is let out by a line's width above and below, so that a stroke running along the
    // maximum is not cut in half. The sides stay exact.
    painter.setClipRect(layout.plot.adjusted(0, -kLineWidth, 0, kLineWidth));
    const bool bars = frame.series.shape == graph::SeriesShape::bars;
    for (const auto& [direction, accent, value] :
         {std::tuple{1.0, kDownloadAccent, &graph::GraphSample::received},
          std::tuple{-1.0, kUploadAccent, &graph::GraphSample::sent}}) {
        if (bars)
            paintBars(p, direction, accent, value);
        else
            paintLines(p, direction, accent, value);
    }
    // Lifted before the remaining steps, which draw markers, labels and ticks beyond the plot's
    // edges.
    painter.restore();
    paintSelectedPoint(p);
    paintAxes(p);
    paintReadout(p);
    if (frame.focused) {
        painter.setPen(QPen(tinted(kDownloadAccent, 0.6), 1));
        painter.setBrush(Qt::NoBrush);
        // A pen 1 wide is centred on its path, so moving in by 0.5 keeps the whole frame inside
        // the widget.
        painter.drawRoundedRect(QRectF(QPointF(0, 0), size).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
}

} // namespace pellora::history
