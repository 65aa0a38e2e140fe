#include "app/impl/pellora_widget.h"

#include "app/impl/history_window/live_history.h"
#include "app/impl/meter/meter_view.h"
#include "app/impl/sampling/sources/channel/channel_counter_source.h"
#include "app/impl/sampling/sources/system/system_counter_source.h"

#include "tests/support/fake_clock.h"
#include "tests/support/fake_counter_source.h"
#include "tests/support/fake_meter_services.h"
#include "tests/support/fake_window_facility.h"
#include "tests/support/logged_messages.h"

#include "toolkit/message_router.h"
#include "toolkit/method_channel.h"

#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

namespace pellora {
namespace {

using testing::FakeCounterSource;

using Sources = testing::FakeMeterServices;

// Completes every read waiting at the source with sample, and returns once they have handed it on.
void complete(FakeCounterSource& source, std::optional<CounterSample> sample)
{
    source.release(sample);
    ASSERT_TRUE(QTest::qWaitFor([&] { return source.waiting() == 0; }));
}

TEST(PelloraWidgetState, FirstTickComesOnePeriodAfterMountingAndReadsAreNotAwaited)
{
    Sources sources;
    PelloraWidget widget(false, sources.services(), themeFor(Brightness::Light));
    EXPECT_EQ(sources.timers->started(), 1);
    EXPECT_EQ(sources.timers->lastPeriod(), std::chrono::milliseconds(1000));
    EXPECT_EQ(sources.timers->running(), 1);
    EXPECT_EQ(sources.source->started(), 0);
    sources.advance(999);
    EXPECT_EQ(sources.source->started(), 0);
    sources.advance(1);
    EXPECT_EQ(sources.source->started(), 1);
    // The first read never completes, yet the next tick starts another: reads overlap.
    sources.advance(999);
    EXPECT_EQ(sources.source->started(), 1);
    sources.advance(1);
    EXPECT_EQ(sources.source->started(), 2);
    EXPECT_EQ(sources.source->waiting(), 2);
}

TEST(PelloraWidgetState, SamplesReachTheDisplayAndRebuildTheView)
{
    Sources sources;
    PelloraWidget widget(false, sources.services(), themeFor(Brightness::Dark));
    const auto state = widget.state();
    sources.advance(1000);
    complete(*sources.source, CounterSample{1000, 2000});
    sources.advance(1000);
    ASSERT_EQ(sources.source->started(), 2);
    const double before = widget.view().layout().panel.width();
    complete(*sources.source, CounterSample{1000 + 1536, 2000});
    EXPECT_EQ(state->displayedRates(), (ThroughputRates{1536, 0}));
    EXPECT_GT(widget.view().layout().panel.width(), before);
}

TEST(PelloraWidgetState, EveryPublishedRateReachesTheLiveHistory)
{
    Sources sources;
    std::int64_t utc = 5000;
    MeterServices services = sources.services();
    services.live = std::make_shared<LiveHistory>([&] { return utc; });
    const auto state = std::make_shared<PelloraWidgetState>(services);
    state->initState([] {});
    // The first read only sets the baseline, and a failed one publishes nothing.
    for (const std::optional<CounterSample> sample :
         {std::optional(CounterSample{1000, 1000}), std::optional(CounterSample{3000, 1500}),
          std::optional<CounterSample>(), std::optional(CounterSample{4000, 2500})}) {
        ++utc;
        sources.advance(1000);
        complete(*sources.source, sample);
    }
    const std::vector<graph::GraphSample> samples = services.live->series(utc).samples;
    ASSERT_EQ(services.live->size(), 2);
    EXPECT_EQ(samples.back().fromUtc, 5002);
    EXPECT_EQ(samples.back().untilUtc, 5004);
    EXPECT_EQ(samples.back().received, state->displayedRates().download);
    EXPECT_EQ(samples.back().sent, state->displayedRates().upload);
    state->dispose();
}

// One tick's worth of time, and how its read completes. What became the baseline shows in the rates
// of the reads after it.
struct ReadStep
{
    std::int64_t afterMs;
    std::optional<CounterSample> sample;
    int rebuildsAfter;
    ThroughputRates displayedAfter;
};

// Feeds steps through a mounted state's reads, counting the rebuilds it asks for.
void runSteps(const std::vector<ReadStep>& steps)
{
    Sources sources;
    const auto state = std::make_shared<PelloraWidgetState>(sources.services());
    int rebuilds = 0;
    state->initState([&] { ++rebuilds; });
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        const ReadStep& step = steps[i];
        sources.advance(step.afterMs);
        complete(*sources.source, step.sample);
        EXPECT_EQ(rebuilds, step.rebuildsAfter);
        EXPECT_EQ(state->displayedRates(), step.displayedAfter);
    }
    state->dispose();
}

TEST(PelloraWidgetState, FailedReadLeavesEverythingAsItWas)
{
    // Had the failed read set a baseline, the next read would publish a rate rather than set one.
    runSteps({{1000, std::nullopt, 0, {0, 0}},
              {1000, CounterSample{1000, 2000}, 0, {0, 0}},
              {1000, CounterSample{1000 + 1536, 2000}, 1, {1536, 0}}});
}

TEST(PelloraWidgetState, FailedReadAfterABaselineChangesNothing)
{
    // Passed on as (0, 0), the failed read would publish decayed rates and clear the baseline; had it
    // reset the stopwatch, the last rate would be over 1000 ms, not 2000.
    runSteps({{1000, CounterSample{1000, 1000}, 0, {0, 0}},
              {1000, CounterSample{2000, 3000}, 1, {1000, 2000}},
              {1000, std::nullopt, 1, {1000, 2000}},
              {1000, CounterSample{4000, 3000}, 2, {1000 * 0.88 + 1000 * 0.12, 2000 * 0.88}}});
}

TEST(PelloraWidgetState, OneRebuildPerAcceptedSampleNoneForABaselineOrADroppedSample)
{
    constexpr double download = 1000 * 0.88 + 1000 * 0.12;
    constexpr double upload = 1000 * 0.88 + 2000 * 0.12;
    constexpr ThroughputRates folded{download * 0.88, upload * 0.88};
    runSteps(
        {{1000, CounterSample{1000, 1000}, 0, {0, 0}},
         {1000, CounterSample{2000, 2000}, 1, {1000, 1000}},
         // Two ticks' reads that complete together: the first is accepted, the second dropped.
         {2000, CounterSample{4000, 6000}, 2, {download, upload}},
         // (0, 0) is folded in, publishing once, and leaves no baseline; the next only sets one.
         {1000, CounterSample{0, 0}, 3, folded},
         {1000, CounterSample{500, 500}, 3, folded},
         {1000, CounterSample{1524, 500}, 4, {folded.download * 0.88 + 1024 * 0.12, folded.upload * 0.88}}});
}

// Each read's result, and the lines pellora.sampling has written by its end.
struct LoggedRead
{
    std::optional<CounterSample> sample;
    int linesAfter;
};

TEST(PelloraWidgetState, ARunOfFailedReadsIsLoggedAtItsStartAndEndAndShowsNothing)
{
    Sources sources;
    const auto state = std::make_shared<PelloraWidgetState>(sources.services());
    int rebuilds = 0;
    state->initState([&] { ++rebuilds; });
    sources.advance(1000);
    complete(*sources.source, CounterSample{1000, 1000});
    sources.advance(1000);
    complete(*sources.source, CounterSample{2000, 3000});
    ASSERT_EQ(rebuilds, 1);

    testing::LoggedMessages messages;
    QStringList lines;
    // The read that succeeds is measured from the last one before the failures, over all their time.
    const std::vector<LoggedRead> reads{{std::nullopt, 1},
                                        {std::nullopt, 1},
                                        {std::nullopt, 1},
                                        {CounterSample{2000 + 4096, 3000}, 2},
                                        {std::nullopt, 3}};
    for (std::size_t i = 0; i < reads.size(); ++i) {
        SCOPED_TRACE("read " + std::to_string(i));
        const int rebuildsBefore = rebuilds;
        const ThroughputRates displayedBefore = state->displayedRates();
        sources.advance(1000);
        complete(*sources.source, reads[i].sample);
        lines += messages.take();
        EXPECT_EQ(lines.size(), reads[i].linesAfter) << lines.join(u'\n').toStdString();
        if (!reads[i].sample) {
            EXPECT_EQ(rebuilds, rebuildsBefore);
            EXPECT_EQ(state->displayedRates(), displayedBefore);
        } else {
            EXPECT_EQ(rebuilds, rebuildsBefore + 1);
            EXPECT_EQ(state->displayedRates(), (ThroughputRates{1000 * 0.88 + 1024 * 0.12, 2000 * 0.88}));
        }
    }
    for (const QString& line : lines)
        EXPECT_TRUE(line.startsWith(QStringLiteral("pellora.sampling: "))) << line.toStdString();
    state->dispose();
}

TEST(PelloraWidgetState, UnmountingStopsTheTimerAndALateReadLeavesTheDisplayAlone)
{
    Sources sources;
    auto widget = std::make_unique<PelloraWidget>(false, sources.services(), themeFor(Brightness::Dark));
    const auto state = widget->state();
    sources.advance(1000);
    complete(*sources.source, CounterSample{1000, 1000});
    sources.advance(1000);
    ASSERT_EQ(sources.source->started(), 2);

    // Unmount while the second read is in flight: the read keeps the state alive.
    widget.reset();
    EXPECT_EQ(sources.timers->running(), 0);
    complete(*sources.source, CounterSample{5000, 3000});
    EXPECT_EQ(state->displayedRates(), (ThroughputRates{0, 0}));
    // The cancelled timer ticks no more.
    sources.advance(5000);
    EXPECT_EQ(sources.source->started(), 2);
}

TEST(PelloraWidgetState, ReadCompletingAfterUnmountUpdatesTheEstimatorButNotTheDisplay)
{
    Sources sources;
    const auto state = std::make_shared<PelloraWidgetState>(sources.services());
    int rebuilds = 0;
    state->initState([&] { ++rebuilds; });
    sources.advance(1000);
    complete(*sources.source, CounterSample{1000, 1000});
    sources.advance(1000);
    ASSERT_EQ(sources.source->started(), 2);

    state->dispose();
    complete(*sources.source, CounterSample{5000, 3000});
    EXPECT_EQ(rebuilds, 0);
    EXPECT_EQ(state->displayedRates(), (ThroughputRates{0, 0}));
    // Mounted again, the state publishes a rate measured from the late read's sample and smoothed with
    // the rate that read gave, (4000, 2000).
    state->initState([&] { ++rebuilds; });
    sources.advance(1000);
    complete(*sources.source, CounterSample{5000 + 1024, 3000});
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(state->displayedRates(), (ThroughputRates{4000 * 0.88 + 1024 * 0.12, 2000 * 0.88}));
    state->dispose();
}

// The same press and moves on the panel drag the window on a desktop and do nothing elsewhere.
TEST(PelloraWidget, ADragOnThePanelStartsTheWindowsDragOnlyOnADesktop)
{
    for (const bool isDesktop : {true, false}) {
        SCOPED_TRACE(isDesktop ? "desktop" : "not a desktop");
        Sources sources;
        const auto facility = std::make_shared<testing::FakeWindowFacility>();
        PelloraWidget widget(isDesktop, sources.services(), themeFor(Brightness::Light), facility);
        widget.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
        const QPoint start = widget.view().geometry().center();
        QTest::mousePress(widget.windowHandle(), Qt::LeftButton, {}, start);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(widget.windowHandle(), start + QPoint(40, 12) * step / 4);
        QTest::mouseRelease(widget.windowHandle(), Qt::LeftButton, {}, start + QPoint(40, 12));
        EXPECT_EQ(std::ranges::count(facility->calls, "startDragging"), isDesktop ? 1 : 0);
    }
}

// Runs a function whenever the watched object is hidden.
class OnHide final : public QObject
{
public:
    OnHide(QObject& watched, std::function<void()> run) : run_(std::move(run))
    {
        watched.installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            run_();
        return false;
    }

private:
    std::function<void()> run_;
};

// Hiding the widget as it goes hides the panel, whose details may still be asked for then, after
// the state that counted them is gone.
TEST(PelloraWidget, DetailsAskedForWhileTheWidgetGoesCountNothing)
{
    Sources sources;
    auto widget = std::make_unique<PelloraWidget>(true, sources.services(), themeFor(Brightness::Light),
                                                  std::make_shared<testing::FakeWindowFacility>());
    widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
    sources.advance(1000);
    complete(*sources.source, CounterSample{1000, 1000});
    sources.advance(1000);
    complete(*sources.source, CounterSample{6000, 4000});
    MeterView& view = widget->view();
    ASSERT_EQ(view.details().toStdString(),
              "Counting all adapters \u2014 since start \u2193 4.9 KB \u2191 2.9 KB");

    std::string askedWhileGoing;
    const OnHide onHide(view, [&] { askedWhileGoing = view.details().toStdString(); });
    widget.reset();
    EXPECT_EQ(askedWhileGoing, "Counting all adapters \u2014 since start \u2193 0.0 B \u2191 0.0 B");
}

// The sources the platform builds, read through the meter.

// eth0, whose counters grow by (1024, 2048) from one read to the next.
class GrowingReader final : public SystemCounterReader
{
public:
    std::optional<std::span<const InterfaceReading>> read() override
    {
        if (reads_++ > 0) {
            InterfaceReading& eth0 = readings_[0];
            eth0.received += 1024;
            eth0.sent += 2048;
            eth0.continued = true;
            eth0.receivedDelta = 1024;
            eth0.sentDelta = 2048;
        }
        return readings_;
    }

private:
    int reads_ = 0;
    std::array<InterfaceReading, 1> readings_{{{"eth0", 7000, 9000, true}}};
};

// Totals grown by (512, 4096) at each call.
QCoro::Task<toolkit::MethodResponse> answerGrowingTotals(toolkit::MethodCall)
{
    static std::int64_t calls = 0;
    ++calls;
    co_return toolkit::MethodResponse::success(
        toolkit::EncodableList{std::int64_t{3000 + 512 * calls}, std::int64_t{4000 + 4096 * calls}});
}

// Another source's reads, counted as they complete.
class CountedReads final : public CounterSource
{
public:
    explicit CountedReads(std::shared_ptr<CounterSource> source) : source_(std::move(source)) {}

    QCoro::Task<std::optional<CounterSample>> read() override
    {
        const auto sample = co_await source_->read();
        ++completed_;
        co_return sample;
    }

    int completed() const { return completed_; }

private:
    std::shared_ptr<CounterSource> source_;
    int completed_ = 0;
};

TEST(PelloraWidget, MeterReadsTheSourceItsServicesHold)
{
    toolkit::MessageRouter router;
    const toolkit::MethodChannel native(router, "io.pellora.pellora/stats");
    native.setMethodCallHandler(&answerGrowingTotals);
    using MakeSource = std::function<std::shared_ptr<CounterSource>(std::shared_ptr<const MonotonicClock>)>;
    const std::pair<MakeSource, ThroughputRates> cases[] = {
        {[](std::shared_ptr<const MonotonicClock> clock) {
             return std::make_shared<SystemCounterSource>(std::make_unique<GrowingReader>(),
                                                          std::move(clock));
         },
         {1024, 2048}},
        {[&router](std::shared_ptr<const MonotonicClock>) {
             return std::make_shared<ChannelCounterSource>(router);
         },
         {512, 4096}},
    };
    for (const auto& [makeSource, expected] : cases) {
        Sources sources;
        MeterServices services = sources.services();
        const auto source = std::make_shared<CountedReads>(makeSource(sources.clock));
        services.source = source;
        PelloraWidget widget(false, std::move(services), themeFor(Brightness::Light));
        // The first read sets the baseline, the second is measured from it.
        sources.advance(1000);
        ASSERT_TRUE(QTest::qWaitFor([&] { return source->completed() == 1; }));
        sources.advance(1000);
        ASSERT_TRUE(QTest::qWaitFor([&] { return source->completed() == 2; }));
        EXPECT_EQ(widget.state()->displayedRates(), expected);
    }
}

} // namespace
} // namespace pellora
