/*
 * Puts together the services the meter runs on. The counter source is picked at run time by
 * isDesktop and, for a desktop, at build time by the macro; the other functions are the default
 * timer factory and wall clock, which platformDefaults leaves in place.
 */
#include "app/impl/sampling/meter_services.h"

#include "app/impl/sampling/qt_sample_timer.h"
#include "app/impl/sampling/sources/channel/channel_counter_source.h"
#if defined(PELLORA_DESKTOP_SOURCE_POWERSHELL)
#include "app/impl/sampling/sources/powershell/powershell_counter_source.h"
#else
#include "app/impl/sampling/sources/system/system_counter_source.h"
#endif

#include <QDateTime>

#include <tuple>

namespace pellora {
namespace {

// The desktop source the build chose with PELLORA_DESKTOP_SOURCE, with its interface choice.
std::pair<std::shared_ptr<CounterSource>, std::shared_ptr<InterfaceSelection>>
desktopSource([[maybe_unused]] const std::shared_ptr<const MonotonicClock>& clock)
{
#if defined(PELLORA_DESKTOP_SOURCE_POWERSHELL)
    return {std::make_shared<PowerShellCounterSource>(), nullptr};
#else
    auto source = std::make_shared<SystemCounterSource>(clock);
    // Both pointers share one object, so a choice made through the second governs what the first
    // reads next.
    return {source, source};
#endif
}

} // namespace

MeterServices MeterServices::platformDefaults(bool isDesktop, toolkit::MessageRouter& router)
{
    // The clock has to be in place first, since desktopSource is given it.
    MeterServices services{std::make_shared<SteadyClock>()};
    if (isDesktop)
        std::tie(services.source, services.interfaces) = desktopSource(services.clock);
    else
        services.source = std::make_shared<ChannelCounterSource>(router);
    return services;
}

std::unique_ptr<SampleTimer> MeterServices::defaultSampleTimer()
{
    return std::make_unique<QtSampleTimer>();
}

std::int64_t MeterServices::systemUtcNow()
{
    return QDateTime::currentSecsSinceEpoch();
}

} // namespace pellora
