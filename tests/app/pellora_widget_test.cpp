/*
 * Runs the widget on fake counter sources and a fake clock, and follows a sample from a tick
 * through the estimator to the displayed rates and the panel width. The widget's ticks start reads
 * by themselves; a test waits for a read to start, moves the clock and then releases a result.
 * That order matters, because the rates depend on the clock time between samples. The cases also
 * cover which source is read, a failed read and a read that outlives the widget.
 */
#include "app/pellora_widget.h"

#include "app/meter/meter_view.h"

#include "tests/support/fake_clock.h"
#include "tests/support/fake_counter_source.h"
#include "tests/support/fake_meter_services.h"

#include <QTest>
#include <gtest/gtest.h>

namespace pellora {
namespace {

using testing::FakeClock;
using testing::FakeCounterSource;

// An upper limit, not a fixed delay: qWaitFor returns as soon as its condition holds.
constexpr int kTickWaitMs = 10'000;

using Sources = testing::FakeMeterServices;

#if defined(PELLORA_DESKTOP_SOURCE_POWERSHELL)
// Fixed when building, so a given build tests one desktop source and expects the other to stay
// unread.
constexpr bool kDesktopReadsPowerShell = true;
#else
constexpr bool kDesktopReadsPowerShell = false;
#endif

TEST(PelloraWidgetState, DesktopTicksReadTheBuildsDesktopSourceWithoutAwaiting)
{
    Sources sources;
    PelloraWidget widget(true, sources.services(), lightTheme());
    FakeCounterSource& desktop = kDesktopReadsPowerShell ? *sources.windows : *sources.system;
    // The first read never completes, yet the next tick starts another: reads overlap.
    ASSERT_TRUE(QTest::qWaitFor([&] { return desktop.started() >= 2; }, 2 * kTickWaitMs));
    EXPECT_EQ(sources.android->started(), 0);
    EXPECT_EQ((kDesktopReadsPowerShell ? sources.system : sources.windows)->started(), 0);
}

TEST(PelloraWidgetState, NonDesktopTicksReadTheChannel)
{
    Sources sources;
    PelloraWidget widget(false, sources.services(), lightTheme());
    ASSERT_TRUE(QTest::qWaitFor([&] { return sources.android->started() >= 1; }, kTickWaitMs));
    EXPECT_EQ(sources.system->started() + sources.windows->started(), 0);
}

TEST(PelloraWidgetState, SamplesReachTheDisplayAndRebuildTheView)
{
    Sources sources;
    PelloraWidget widget(false, sources.services(), darkTheme());
    const auto state = widget.state();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sources.android->started() == 1; }, kTickWaitMs));
    sources.clock->advance(1000);
    // The first sample serves as the baseline. The next one comes 1000 later on the clock with
    // 1536 more received bytes and no more sent, which gives the rates 1536 and 0.
    sources.android->release(CounterSample{1000, 2000});
    ASSERT_TRUE(QTest::qWaitFor([&] { return sources.android->started() == 2; }, kTickWaitMs));
    sources.clock->advance(1000);
    // Taken before the release, while the rates are still zero, so that the longer text can be
    // seen to widen the panel.
    const double before = widget.view().layout().panel.width;
    sources.android->release(CounterSample{1000 + 1536, 2000});
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->displayedRates() == (ThroughputRates{1536, 0}); }));
    EXPECT_GT(widget.view().layout().panel.width, before);
}

TEST(PelloraWidgetState, FailedReadLeavesEverythingAsItWas)
{
    Sources sources;
    PelloraWidget widget(false, sources.services(), darkTheme());
    ASSERT_TRUE(QTest::qWaitFor([&] { return sources.android->started() == 1; }, kTickWaitMs));
    sources.clock->advance(1000);
    sources.android->release(std::nullopt);
    // There is no change to wait for here, so the event loop runs for a fixed time in which an
    // unwanted update would show up.
    QTest::qWait(50);
    EXPECT_EQ(widget.state()->estimator().baseline(), (CounterSample{0, 0}));
    EXPECT_EQ(widget.state()->displayedRates(), (ThroughputRates{0, 0}));
}

TEST(PelloraWidgetState, ReadCompletingAfterUnmountUpdatesTheEstimatorButNotTheDisplay)
{
    Sources sources;
    auto widget = std::make_unique<PelloraWidget>(false, sources.services(), darkTheme());
    // Fetched while the widget exists, so that the state can still be examined after the widget is
    // destroyed.
    const auto state = widget->state();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sources.android->started() == 1; }, kTickWaitMs));
    sources.clock->advance(1000);
    sources.android->release(CounterSample{1000, 1000});
    ASSERT_TRUE(QTest::qWaitFor([&] { return sources.android->started() == 2; }, kTickWaitMs));

    // Unmount while the second read is in flight: the read keeps the state alive.
    widget.reset();
    sources.clock->advance(1000);
    sources.android->release(CounterSample{5000, 3000});
    QTest::qWait(50);
    // The late sample is measured against the first: 5000 - 1000 received and 3000 - 1000 sent
    // over 1000 on the clock give 4000 and 2000. The display keeps its zeros.
    EXPECT_EQ(state->estimator().baseline(), (CounterSample{5000, 3000}));
    EXPECT_EQ(state->estimator().smoothed(), (ThroughputRates{4000, 2000}));
    EXPECT_EQ(state->displayedRates(), (ThroughputRates{0, 0}));
    EXPECT_FALSE(state->isSampling());
    EXPECT_EQ(sources.android->started(), 2);
}

} // namespace
} // namespace pellora
