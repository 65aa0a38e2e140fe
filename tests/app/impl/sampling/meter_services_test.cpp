/*
 * Checks which counter source, interface selection, clock and timer the default services hold on a
 * desktop and elsewhere, and when the Qt timer ticks. One compile-time flag decides which desktop
 * source to expect, and dynamic_cast tells the concrete type behind a pointer. The timer test
 * processes Qt events itself, since the ticks arrive through the event loop.
 */
#include "app/impl/sampling/meter_services.h"

#include "app/impl/sampling/qt_sample_timer.h"
#include "app/impl/sampling/sources/channel/channel_counter_source.h"
#include "app/impl/sampling/sources/powershell/powershell_counter_source.h"
#include "app/impl/sampling/sources/system/system_counter_source.h"

#include "toolkit/message_router.h"

#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

namespace pellora {
namespace {

#if defined(PELLORA_DESKTOP_SOURCE_POWERSHELL)
constexpr bool kDesktopReadsPowerShell = true;
#else
constexpr bool kDesktopReadsPowerShell = false;
#endif

TEST(MeterServices, DesktopReadsTheBuildsDesktopSourceElseTheChannel)
{
    toolkit::MessageRouter router;
    const MeterServices desktop = MeterServices::platformDefaults(true, router);
    const MeterServices other = MeterServices::platformDefaults(false, router);
    CounterSource* const desktopSource = desktop.source.get();
    // Comparing each cast's outcome with the flag covers both directions: exactly one of these two
    // casts must succeed, whichever way the build was configured.
    EXPECT_EQ(dynamic_cast<PowerShellCounterSource*>(desktopSource) != nullptr, kDesktopReadsPowerShell);
    EXPECT_EQ(dynamic_cast<SystemCounterSource*>(desktopSource) != nullptr, !kDesktopReadsPowerShell);
    EXPECT_NE(dynamic_cast<ChannelCounterSource*>(other.source.get()), nullptr);
    // Only the system source sums named interfaces, and its choice is that very source's.
    EXPECT_EQ(desktop.interfaces.get(),
              kDesktopReadsPowerShell ? nullptr : dynamic_cast<InterfaceSelection*>(desktopSource));
    EXPECT_EQ(other.interfaces, nullptr);
    for (const MeterServices* services : {&desktop, &other}) {
        EXPECT_NE(dynamic_cast<const SteadyClock*>(services->clock.get()), nullptr);
        EXPECT_NE(dynamic_cast<QtSampleTimer*>(services->makeSampleTimer().get()), nullptr);
    }
}

TEST(QtSampleTimer, TicksEveryPeriodFromOnePeriodAfterStartUntilStopped)
{
    QtSampleTimer timer;
    int ticks = 0;
    QElapsedTimer sinceStart;
    qint64 firstTickMs = -1;
    // Started before the timer, so the measured time can only be longer than the timer's own wait,
    // not shorter.
    sinceStart.start();
    timer.start(std::chrono::milliseconds(200), [&] {
        if (ticks++ == 0)
            firstTickMs = sinceStart.elapsed();
    });
    EXPECT_TRUE(timer.isActive());
    // A timer that fired at once would have ticked here already.
    QCoreApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 2; }));
    // The event loop's coarse timers may fire up to 5 % early, reckoned in whole milliseconds.
    EXPECT_GE(firstTickMs, 189);
    timer.stop();
    EXPECT_FALSE(timer.isActive());
}

} // namespace
} // namespace pellora
