/*
 * Holds what the graph shows and which sample is selected, and leaves the drawing to
 * paintUsageGraph. The pointer and the keys both end in select, which announces the change and
 * asks for a repaint. selected_ is an index into series_.samples, so whoever replaces the series
 * must find the selection again. pointer_ tells the two ways of selecting apart: while it is set
 * the selection follows the place under the mouse, otherwise it follows a sample's start time.
 */
#include "app/impl/history_window/usage_graph.h"

#include "app/core/graph/sample_text.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace pellora::history {
namespace {

QString graphName()
{
    return UsageGraph::tr("Usage graph");
}

// The highest of both directions over the samples measured.
double peakOf(const graph::GraphSeries& series)
{
    double peak = 0;
    for (const auto& sample : series.samples) {
        // A gap's figures are not measurements, so they have no say in the scale.
        if (!sample.gap)
            peak = std::max({peak, sample.received, sample.sent});
    }
    return peak;
}

// Assistive technology sees the graph as a chart, named by its accessible name.
QAccessibleInterface* chartFactory(const QString&, QObject* object)
{
    if (auto* graph = qobject_cast<UsageGraph*>(object))
        return new QAccessibleWidget(graph, QAccessible::Chart);
    return nullptr;
}

bool sameView(const graph::GraphSeries& a, const graph::GraphSeries& b)
{
    // Spans are compared, not their ends, so a live window sliding from 0–600 to 1–601 is still
    // the same view.
    return a.kind == b.kind && a.shape == b.shape && a.untilUtc - a.fromUtc == b.untilUtc - b.fromUtc;
}

} // namespace

UsageGraph::UsageGraph(QTimeZone zone, QWidget* parent)
    : QWidget(parent), zone_(std::move(zone)), theme_(themeFor(Brightness::Light)),
      fonts_(GraphFonts::fromBody(theme_.bodyFont))
{
    // A static local runs this once for however many graphs are made.
    static const bool chartInstalled = [] {
        QAccessible::installFactory(&chartFactory);
        return true;
    }();
    static_cast<void>(chartInstalled);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events would come only with a button held, and hovering would select
    // nothing.
    setMouseTracking(true);
    // Qt then does not clear the widget first, which relies on the painter filling the whole area
    // with an opaque colour.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(graphName());
    setAccessibleDescription(
        tr("Left and right arrow keys step through the graph; Home and End go to its ends."));
}

void UsageGraph::setSeries(graph::GraphSeries series)
{
    if (!sameView(series, series_))
        scale_ = graph::AutoScale();
    // Called even for an unchanged series, since the scale can still move and then needs a
    // repaint.
    const bool rescaled = scale_.follow(peakOf(series));
    if (series == series_ && !rescaled)
        return;
    // Read while the old samples are still there, as the index means nothing in the new ones.
    const std::optional<std::int64_t> selectedFrom =
        selected_ ? std::optional(series_.samples[*selected_].fromUtc) : std::nullopt;
    series_ = std::move(series);
    // A resting mouse sends no events, so its place is looked up again in the samples that moved
    // beneath it.
    if (pointer_)
        selected_ = sampleUnder(*pointer_);
    else if (selectedFrom)
        selected_ = sampleFrom(*selectedFrom);
    announce();
    update();
}

void UsageGraph::setTheme(const AppTheme& theme)
{
    if (theme.brightness == theme_.brightness && theme.bodyFont == theme_.bodyFont)
        return;
    theme_ = theme;
    fonts_ = GraphFonts::fromBody(theme_.bodyFont);
    updateGeometry();
    update();
}

void UsageGraph::setMapping(graph::Mapping mapping)
{
    if (mapping == mapping_)
        return;
    mapping_ = mapping;
    update();
}

QString UsageGraph::selectedText() const
{
    if (!selected_)
        return {};
    return QString::fromStdString(graph::sampleText(series_.samples[*selected_], series_.kind, zone_));
}

GraphLayout UsageGraph::layout() const
{
    return layoutGraph(size(), fonts_, scale_.maximum(), mapping_, series_.kind);
}

void UsageGraph::paintGraph(QPainter& painter) const
{
    const GraphFrame frame{series_,   scale_.maximum(),
                           mapping_,  theme_.isDark(),
                           fonts_,    zone_,
                           selected_, selectedText().toStdString(),
                           hasFocus()};
    paintUsageGraph(painter, size(), frame);
}

QSize UsageGraph::sizeHint() const
{
    return {640, 260};
}

QSize UsageGraph::minimumSizeHint() const
{
    return {240, 140};
}

void UsageGraph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintGraph(painter);
}

void UsageGraph::mouseMoveEvent(QMouseEvent* event)
{
    pointer_ = event->position();
    select(sampleUnder(*pointer_));
}

void UsageGraph::leaveEvent(QEvent* event)
{
    // Only a selection made by hovering is dropped, so one made with the keys survives the mouse
    // leaving.
    if (pointer_) {
        pointer_.reset();
        select(std::nullopt);
    }
    QWidget::leaveEvent(event);
}

void UsageGraph::keyPressEvent(QKeyEvent* event)
{
    const std::size_t count = series_.samples.size();
    if (count == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    const std::size_t last = count - 1;
    std::size_t index = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        // Left stops at the first sample: from 0 it gives max(0, 1) - 1 = 0, and from 3 it gives
        // 2. With nothing selected, Left and Right both begin at the newest sample.
        index = selected_ ? std::max<std::size_t>(*selected_, 1) - 1 : last;
        break;
    case Qt::Key_Right:
        index = selected_ ? std::min(*selected_ + 1, last) : last;
        break;
    case Qt::Key_Home:
        index = 0;
        break;
    case Qt::Key_End:
        index = last;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // From here the selection belongs to the keys, and the next series keeps it by start time even
    // if the mouse still rests on the graph.
    pointer_.reset();
    select(index);
}

void UsageGraph::focusInEvent(QFocusEvent* event)
{
    // The focus frame is part of the painting, so gaining or losing focus needs a repaint.
    update();
    QWidget::focusInEvent(event);
}

void UsageGraph::focusOutEvent(QFocusEvent* event)
{
    update();
    QWidget::focusOutEvent(event);
}

void UsageGraph::select(std::optional<std::size_t> index)
{
    if (index == selected_)
        return;
    selected_ = index;
    announce();
    update();
}

std::optional<std::size_t> UsageGraph::sampleUnder(QPointF position) const
{
    return sampleAt(layout().plot, series_, position.x());
}

std::optional<std::size_t> UsageGraph::sampleFrom(std::int64_t fromUtc) const
{
    const auto& samples = series_.samples;
    if (samples.empty())
        return std::nullopt;
    // Samples must be in order of start. With starts 0, 60 and 120, asking for 60 gives index 1,
    // 70 gives 2, and 200 falls back to the last. A sample that has slid out of the window gives
    // way to the oldest one left.
    const auto found =
        std::lower_bound(samples.begin(), samples.end(), fromUtc,
                         [](const graph::GraphSample& s, std::int64_t from) { return s.fromUtc < from; });
    if (found == samples.end())
        return samples.size() - 1;
    return static_cast<std::size_t>(found - samples.begin());
}

// The accessible name carries the selected sample's figures, so a screen reader hears each step.
void UsageGraph::announce()
{
    const QString text = selectedText();
    const QString name = text.isEmpty() ? graphName() : text;
    if (name != accessibleName())
        setAccessibleName(name);
}

} // namespace pellora::history
