// Cost of the usage history window over the generated five years (bench/generated_history.h) in a
// zone with daylight saving, on the offscreen platform: opening it (made, shown and painted once,
// the live view with ten minutes of points and the totals of today and the billing cycle read from
// the database), the first opening of the process apart, and each switch of view up to its repaint.
#include "app/impl/history/usage_recording.h"
#include "app/impl/history_window/live_history.h"
#include "app/impl/history_window/usage_graph.h"
#include "app/impl/history_window/usage_history_window.h"
#include "app/impl/settings/settings_store.h"
#include "bench/generated_history.h"

#include "tests/support/fake_clock.h"
#include "tests/support/paint_counter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace pellora {
namespace {

using pellora::testing::PaintCounter;

constexpr int kBillingDay = 20;
constexpr qint64 kPaintWaitMs = 10'000;

// What the window reads: the generated database (through a recording that is not kept), settings
// of their own with the billing day, and ten minutes of live points up to the generated "now".
struct WindowSources
{
    QTemporaryDir settingsFolder;
    std::int64_t liveNow = 0;
    UsageHistorySources sources;

    WindowSources()
    {
        const bench::GeneratedHistory& generated = bench::generatedHistory();
        const std::int64_t now = generated.now;
        history::RecordingPlaces places;
        places.database = generated.path;
        places.zone = QTimeZone("Europe/Berlin");
        places.utcNow = [now] { return now; };
        auto settings =
            std::make_shared<SettingsStore>(settingsFolder.filePath(QStringLiteral("pellora.conf")));
        history::BillingSettings billing;
        billing.billingDay = *history::BillingDay::of(kBillingDay);
        settings->setBilling(billing);
        liveNow = now - LiveHistory::kSpanSeconds;
        auto live = std::make_shared<LiveHistory>([this] { return liveNow; });
        for (; liveNow < now; ++liveNow)
            live->add({1'000'000.0 + static_cast<double>(liveNow % 977) * 1000, 40'000});
        // The window reads only the recording's places: it never reads a counter.
        auto recording = std::make_shared<history::UsageRecording>(
            nullptr, std::make_shared<testing::FakeClock>(), places);
        sources = {live, settings, recording, [now] { return now; }};
    }
};

WindowSources& windowSources()
{
    static WindowSources sources;
    return sources;
}

// Delivers events until the widget has been painted more than `paints` times; false after kPaintWaitMs.
bool paintedAfter(const PaintCounter& counter, int paints)
{
    QElapsedTimer waited;
    waited.start();
    while (counter.paints <= paints) {
        if (waited.elapsed() > kPaintWaitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}

// Made, shown and painted up to its graph, then deleted (outside the time).
void windowOpening(benchmark::State& state)
{
    WindowSources& sources = windowSources();
    for (auto _ : state) {
        auto window = std::make_unique<UsageHistoryWindow>(sources.sources, Brightness::Light);
        const PaintCounter graphPaints(window->graph());
        window->show();
        if (!paintedAfter(graphPaints, 0))
            state.SkipWithError("the window was not painted");
        state.PauseTiming();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
// Registered first, it is the process's first opening: with the style, fonts and database pages
// still to load. One iteration a process; run the process again for another figure.
BENCHMARK(windowOpening)
    ->Name("windowOpening/first")
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(windowOpening)->Unit(benchmark::kMillisecond);

// One switch of an open window, up to the graph's repaint; its argument picks it: 0 live to day,
// 1 day to month, 2 month to year, 3 year to live, 4 the month to the cycle before.
void viewSwitch(benchmark::State& state)
{
    using graph::UsageView;
    struct Switch
    {
        UsageView from;
        int fromCyclesBack;
        UsageView to;
        int toCyclesBack;
    };
    static constexpr Switch kSwitches[] = {{UsageView::live, 0, UsageView::day, 0},
                                           {UsageView::day, 0, UsageView::month, 0},
                                           {UsageView::month, 0, UsageView::year, 0},
                                           {UsageView::year, 0, UsageView::live, 0},
                                           {UsageView::month, 0, UsageView::month, 1}};
    const Switch& chosen = kSwitches[state.range(0)];
    UsageHistoryWindow window(windowSources().sources, Brightness::Light);
    const PaintCounter graphPaints(window.graph());
    window.show();
    if (!paintedAfter(graphPaints, 0))
        state.SkipWithError("the window was not painted");
    // Each step reads and draws once: the view, or the cycle within the month view.
    const auto showSwitch = [&window, &graphPaints](UsageView view, int cyclesBack) {
        const int paints = graphPaints.paints;
        if (view != window.view())
            window.showView(view);
        else if (cyclesBack != window.cyclesBack())
            window.stepCycle(cyclesBack - window.cyclesBack());
        else
            return true;
        return paintedAfter(graphPaints, paints);
    };
    for (auto _ : state) {
        state.PauseTiming();
        const bool ready = showSwitch(chosen.from, chosen.fromCyclesBack);
        state.ResumeTiming();
        if (!ready || !showSwitch(chosen.to, chosen.toCyclesBack))
            state.SkipWithError("the view was not repainted");
    }
}
BENCHMARK(viewSwitch)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace pellora

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The database is made before anything is timed.
    pellora::bench::generatedHistory();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
