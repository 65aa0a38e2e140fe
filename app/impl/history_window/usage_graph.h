#pragma once

#include "app/core/graph/graph_scale.h"
#include "app/core/graph/graph_series.h"
#include "app/impl/history_window/usage_graph_painter.h"
#include "app/impl/theme/app_theme.h"

#include <QPointF>
#include <QTimeZone>
#include <QWidget>

#include <cstddef>
#include <optional>

namespace pellora::history {

// The usage history window's graph: download above the axis, upload mirrored below it, on a value
// scale that follows the data. Hovering a point or bar, or stepping to it with the arrow keys, Home
// and End, shows its exact figures; its accessible name is the same text.
class UsageGraph final : public QWidget
{
    Q_OBJECT

public:
    // Time labels and the figures' spans are local times of zone.
    explicit UsageGraph(QTimeZone zone, QWidget* parent = nullptr);

    // A series of the view shown before (the same kind, shape and span) moves the scale on from
    // where it was; any other starts it afresh. The selection stays on the sample of the same start.
    void setSeries(graph::GraphSeries series);
    void setTheme(const AppTheme& theme);
    void setMapping(graph::Mapping mapping);

    const graph::GraphSeries& series() const { return series_; }
    double maximum() const { return scale_.maximum(); }
    std::optional<std::size_t> selected() const { return selected_; }
    // The selected sample's figures, e.g. "14:05–14:06 ↓ 1.2 MB ↑ 80.0 KB"; empty for none.
    QString selectedText() const;
    GraphLayout layout() const;

    // Paints the graph in logical coordinates at the painter's device pixel ratio.
    void paintGraph(QPainter& painter) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void select(std::optional<std::size_t> index);
    std::optional<std::size_t> sampleUnder(QPointF position) const;
    std::optional<std::size_t> sampleFrom(std::int64_t fromUtc) const;
    void announce();

    QTimeZone zone_;
    AppTheme theme_;
    GraphFonts fonts_;
    graph::GraphSeries series_;
    graph::AutoScale scale_;
    graph::Mapping mapping_ = graph::Mapping::Linear;
    std::optional<std::size_t> selected_;
    // Where the pointer hovers, while it selects.
    std::optional<QPointF> pointer_;
};

} // namespace pellora::history
