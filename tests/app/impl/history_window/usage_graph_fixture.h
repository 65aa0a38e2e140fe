#pragma once

#include "app/core/graph/graph_series.h"
#include "app/impl/history_window/usage_graph.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>

namespace pellora::testing {

inline constexpr double kKibi = 1024;
inline constexpr double kMebi = 1048576;
inline constexpr double kGibi = 1073741824;
// 2026-12-19 14:00 UTC.
inline constexpr std::int64_t kAfternoon = 1'797'688'800;

// samples of length seconds each from fromUtc, their figures from each index.
template <typename Figures>
graph::GraphSeries seriesOf(graph::SeriesKind kind, graph::SeriesShape shape, std::int64_t fromUtc,
                            std::int64_t length, int count, Figures figures)
{
    graph::GraphSeries series{kind, shape, fromUtc, fromUtc + length * count, {}};
    for (int i = 0; i < count; ++i) {
        graph::GraphSample sample{fromUtc + i * length, fromUtc + (i + 1) * length, 0, 0, false};
        std::tie(sample.received, sample.sent, sample.gap) = figures(i);
        series.samples.push_back(sample);
    }
    return series;
}

// The graph painted offscreen at ratio, at the widget's size.
inline QImage renderGraph(const history::UsageGraph& graph, double ratio)
{
    QImage image(static_cast<int>(std::ceil(graph.width() * ratio)),
                 static_cast<int>(std::ceil(graph.height() * ratio)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    graph.paintGraph(painter);
    return image;
}

template <typename Visit> void eachPixel(const QImage& image, const QRectF& box, Visit visit)
{
    const double ratio = image.devicePixelRatio();
    for (int y = static_cast<int>(std::ceil(box.top() * ratio)); y < static_cast<int>(box.bottom() * ratio);
         ++y) {
        for (int x = static_cast<int>(std::ceil(box.left() * ratio));
             x < static_cast<int>(box.right() * ratio); ++x)
            visit(image.pixelColor(x, y));
    }
}

// The colour most pixels of a box (logical coordinates) have: a fill's, whatever thin lines cross it.
inline QColor commonColour(const QImage& image, const QRectF& box)
{
    std::map<QRgb, int> counts;
    eachPixel(image, box, [&](const QColor& pixel) { ++counts[pixel.rgba()]; });
    if (counts.empty())
        return {};
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    return QColor::fromRgba(most->first);
}

// How many pixels of a box carry an accent's hue: the panel's own colours are all near grey.
inline int tintedPixels(const QImage& image, const QRectF& box)
{
    int count = 0;
    eachPixel(image, box, [&](const QColor& pixel) {
        const int high = std::max({pixel.red(), pixel.green(), pixel.blue()});
        const int low = std::min({pixel.red(), pixel.green(), pixel.blue()});
        count += high - low > 40 ? 1 : 0;
    });
    return count;
}

// A box of half-size radius (logical pixels) around a point.
inline QRectF around(double x, double y, double radius = 3)
{
    return {x - radius, y - radius, 2 * radius, 2 * radius};
}

} // namespace pellora::testing
