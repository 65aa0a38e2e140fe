// Cost of one meter frame painted into an image: the settled panel at scale 1 and 2, and a frame in
// the middle of the dot and wordmark animations; of the panel background for a new width, painted whole or
// composed with its right end kept or painted; and of one number drawn shaped or shaped anew.
#include "app/impl/meter/meter_fonts.h"
#include "app/impl/meter/meter_view.h"
#include "app/impl/meter/panel_background.h"
#include "app/impl/meter/shaped_line.h"
#include "app/impl/theme/app_theme.h"

#include "tests/support/fake_clock.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>

namespace pellora {
namespace {

constexpr std::int64_t kSettledMs = 5000;
constexpr std::int64_t kMidAnimationMs = MeterView::kDotDurationMs / 2;

QImage panelImage(const MeterView& view, double ratio)
{
    const QRectF& panel = view.layout().panel;
    QImage image(static_cast<int>(std::ceil(panel.width() * ratio)),
                 static_cast<int>(std::ceil(panel.height() * ratio)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    return image;
}

// Clears and paints, as the window's backing store does for a translucent widget.
void paintInto(QImage& image, MeterView& view, std::int64_t nowMs)
{
    image.fill(Qt::transparent);
    QPainter painter(&image);
    view.paintFrame(painter, nowMs);
}

void settledPanel(benchmark::State& state)
{
    const double ratio = static_cast<double>(state.range(0));
    testing::FakeClock clock;
    MeterView view(clock);
    view.apply({true, {1'572'864, 24'576}, bodyFont()});
    clock.advance(kSettledMs);
    if (view.frameAt(clock.nowMs()).readouts[Readout::Download].dotIntensity != 1.0) {
        state.SkipWithError("the animations did not settle");
        return;
    }
    QImage image = panelImage(view, ratio);
    for (auto _ : state) {
        paintInto(image, view, clock.nowMs());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(settledPanel)->Arg(1)->Arg(2)->ArgName("scale");

// Alternates between two rates whose dot and wordmark targets differ, so every step restarts both
// animations, then paints halfway through them.
void animationFrame(benchmark::State& state)
{
    const std::array<ThroughputRates, 2> rates{{{6'291'456, 512}, {512, 3'145'728}}};
    testing::FakeClock clock;
    MeterView view(clock);
    const QFont font = bodyFont();
    view.apply({false, rates[1], font});
    clock.advance(kSettledMs);
    QImage image = panelImage(view, 1);
    std::size_t step = 0;
    for (auto _ : state) {
        view.apply({false, rates[step++ % rates.size()], font});
        if (visibleFrame(view.frameAt(clock.nowMs()), 1) ==
            visibleFrame(view.frameAt(clock.nowMs() + kSettledMs), 1)) {
            state.SkipWithError("the new targets started no animation");
            break;
        }
        clock.advance(kMidAnimationMs);
        if (image.size() != panelImage(view, 1).size())
            image = panelImage(view, 1);
        paintInto(image, view, clock.nowMs());
        benchmark::ClobberMemory();
        clock.advance(kSettledMs);
    }
}
BENCHMARK(animationFrame);

// The retarget alone (texts, layout and animation targets), to split animationFrame into its parts.
void retargetOnly(benchmark::State& state)
{
    const std::array<ThroughputRates, 2> rates{{{6'291'456, 512}, {512, 3'145'728}}};
    testing::FakeClock clock;
    MeterView view(clock);
    const QFont font = bodyFont();
    std::size_t step = 0;
    for (auto _ : state) {
        view.apply({false, rates[step++ % rates.size()], font});
        clock.advance(kSettledMs);
    }
}
BENCHMARK(retargetOnly);

// The panel's background for a width other than the last one's, as when the texts change width: painted
// whole (source 0), or composed from the kept ends and middle, with the right end kept from a width whose
// right edge lay at the same place among the device pixels (source 1, as while traffic flows) or painted
// because the right edge lies where it has not before (source 2, each place's first time). The widths
// step through the right edge's places on the device grid, a whole pixel apart.
void panelBackground(benchmark::State& state)
{
    const int source = static_cast<int>(state.range(0));
    const double ratio = static_cast<double>(state.range(1));
    constexpr int kPlaces = 64;
    const auto width = [](int step) { return 180 + (step % kPlaces) * (25 / 64.0) + (step / kPlaces) % 8; };
    PanelBackground background;
    for (int step = 0; step < kPlaces; ++step)
        background.image(true, {width(step), 34}, ratio);
    int step = 0;
    for (auto _ : state) {
        const QSizeF panel(width(++step), 34);
        if (source == 2) {
            // A background that has seen only the first width.
            state.PauseTiming();
            background = PanelBackground();
            background.image(true, {width(0), 34}, ratio);
            state.ResumeTiming();
        }
        if (source == 0)
            benchmark::DoNotOptimize(paintedBackground(true, panel, ratio).constBits());
        else
            benchmark::DoNotOptimize(background.image(true, panel, ratio).constBits());
    }
}
BENCHMARK(panelBackground)->ArgsProduct({{0, 1, 2}, {1, 2}})->ArgNames({"source", "scale"});

// One readout number drawn as the meter draws it, from its shaped line, beside the same text shaped
// again by QPainter::drawText on every paint.
void numberText(benchmark::State& state)
{
    const bool shaped = state.range(0) != 0;
    const MeterFonts fonts = MeterFonts::fromBody(bodyFont());
    const QString text = QStringLiteral("123.4");
    const ShapedLine line(text, fonts.number);
    QImage image(80, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::white);
    painter.setFont(fonts.number);
    const QPointF baseline(2.3, 18);
    for (auto _ : state) {
        if (shaped)
            line.draw(painter, baseline);
        else
            painter.drawText(baseline, text);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(numberText)->Arg(0)->Arg(1)->ArgName("shaped");

} // namespace
} // namespace pellora

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // MeterView is a widget, so a widget application (a QGuiApplication with widget support).
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
