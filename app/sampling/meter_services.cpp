/*
 * Supplies the meter's real clock, counter source and sample timer. The build fixes which desktop
 * source is compiled in, while isDesktop chooses between that and the channel source at run time.
 */
#include "app/sampling/meter_services.h"

#include "app/sampling/qt_sample_timer.h"
#include "app/sampling/sources/channel_counter_source.h"
#if defined(PELLORA_DESKTOP_SOURCE_POWERSHELL)
#include "app/sampling/sources/powershell_counter_source.h"
#else
#include "app/sampling/sources/system_counter_source.h"
#endif

namespace pellora {
namespace {

// The desktop source the build chose with PELLORA_DESKTOP_SOURCE.
std::shared_ptr<CounterSource> desktopSource()
{
#if defined(PELLORA_DESKTOP_SOURCE_POWERSHELL)
    return std::make_shared<PowerShellCounterSource>();
#else
    return std::make_shared<SystemCounterSource>();
#endif
}

} // namespace

MeterServices MeterServices::platformDefaults(bool isDesktop, toolkit::BinaryMessenger& messenger)
{
    // desktopSource returns the base pointer type, so the channel pointer converts to it and both
    // branches agree.
    std::shared_ptr<CounterSource> source =
        isDesktop ? desktopSource() : std::make_shared<ChannelCounterSource>(messenger);
    return {std::make_shared<SteadyClock>(), std::move(source)};
}

std::unique_ptr<SampleTimer> MeterServices::defaultSampleTimer()
{
    return std::make_unique<QtSampleTimer>();
}

} // namespace pellora
