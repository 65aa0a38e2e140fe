#pragma once

#include "app/core/graph/graph_scale.h"
#include "app/core/graph/graph_series.h"

#include <QFont>
#include <QRectF>
#include <QTimeZone>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class QPainter;

namespace pellora::history {

// The graph's text styles, from the theme's body font.
struct GraphFonts
{
    QFont label;   // the axes' labels: the readouts' unit style
    QFont readout; // the selected sample's figures

    static GraphFonts fromBody(const QFont& body);
};

// Where the graph's parts go in a widget of a size, in logical pixels.
struct GraphLayout
{
    QRectF readout; // the line that shows the selected sample's figures
    QRectF plot;    // download rises above axisY, upload falls below it
    double axisY = 0;
    std::vector<graph::AxisTick> valueTicks; // of each half, from the axis out
};

GraphLayout layoutGraph(QSizeF size, const GraphFonts& fonts, double maximum, graph::Mapping mapping,
                        graph::SeriesKind kind);

// The horizontal position of a UTC time on the plot, the series' span from its left to its right.
double xOf(const QRectF& plot, const graph::GraphSeries& series, double utc);

// The sample whose stretch holds the time under x, none outside the plot or between samples.
std::optional<std::size_t> sampleAt(const QRectF& plot, const graph::GraphSeries& series, double x);

// What one frame of the graph shows.
struct GraphFrame
{
    const graph::GraphSeries& series;
    double maximum = 1; // the value scale's round maximum
    graph::Mapping mapping = graph::Mapping::Linear;
    bool dark = false;
    const GraphFonts& fonts;
    const QTimeZone& zone;
    std::optional<std::size_t> selected;
    std::string selectedText; // the selected sample's figures, shown above the plot
    bool focused = false;
};

// Paints the whole graph over a widget of size, in logical coordinates at the device's pixel ratio.
void paintUsageGraph(QPainter& painter, QSizeF size, const GraphFrame& frame);

} // namespace pellora::history
