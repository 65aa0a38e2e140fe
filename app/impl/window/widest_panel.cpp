#include "app/impl/window/widest_panel.h"

#include "app/core/meter/rate_format.h"
#include "app/core/sampling/throughput_rates.h"
#include "app/impl/meter/meter_fonts.h"
#include "app/impl/meter/wordmark.h"

#include <QFontMetricsF>

#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pellora {
namespace {

// The powers of 1024 that formatValue scales by.
constexpr std::array<double, 4> kScales{1.0, 1024.0, 1048576.0, 1073741824.0};

// Calls visit with rates that together give every readout a rate in [0, kRateCeiling] shows: each
// tenth of each scale up to the next scale, the last rate short of it (which rounds up to 1024.0)
// and the ceiling.
template <typename Visit> void forEachReadoutRate(Visit visit)
{
    for (std::size_t i = 0; i < kScales.size(); ++i) {
        const double end = i + 1 < kScales.size() ? kScales[i + 1] : kRateCeiling;
        for (int tenths = 0; kScales[i] * tenths / 10 < end; ++tenths)
            visit(kScales[i] * tenths / 10);
        visit(i + 1 < kScales.size() ? std::nextafter(end, 0.0) : end);
    }
}

} // namespace

QSizeF widestPanelSize(const QFont& body)
{
    const MeterFonts fonts = MeterFonts::fromBody(body);
    const QFontMetricsF numberMetrics(fonts.number);
    const QFontMetricsF unitMetrics(fonts.unit);
    // Most numbers come with three units: each is measured once.
    std::unordered_map<std::string, double> numberWidths;
    std::unordered_map<std::string_view, double> unitWidths;
    const auto widthOf = [](auto& widths, const auto& text, const QFontMetricsF& metrics) {
        auto [at, added] = widths.try_emplace(text, 0.0);
        if (added)
            at->second = metrics.horizontalAdvance(QString::fromUtf8(text.data(), qsizetype(text.size())));
        return at->second;
    };
    std::string widestNumber;
    std::string_view widestUnit;
    double widest = -1;
    forEachReadoutRate([&](double rate) {
        std::string number = formatValue(rate);
        const std::string_view unit = unitFor(rate);
        const double width =
            widthOf(numberWidths, number, numberMetrics) + widthOf(unitWidths, unit, unitMetrics);
        if (width > widest) {
            widest = width;
            widestNumber = std::move(number);
            widestUnit = unit;
        }
    });

    // Measured as the meter measures what it shows.
    const ReadoutExtents readout{
        fonts.numberExtent(ShapedLine(QString::fromStdString(widestNumber), fonts.number)),
        fonts.unitExtent(
            ShapedLine(QString::fromUtf8(widestUnit.data(), qsizetype(widestUnit.size())), fonts.unit))};
    const PerReadout<TextExtent> wordmark{{fonts.labelExtent(ShapedLine(kWordmarkFirst, fonts.label)),
                                           fonts.labelExtent(ShapedLine(kWordmarkSecond, fonts.label))}};
    return layoutPanel({{readout, readout}}, wordmark).panel.size();
}

} // namespace pellora
