#include "app/sampling/meter_services.h"

#include "app/sampling/sources/channel_counter_source.h"
#include "app/sampling/sources/powershell_counter_source.h"
#include "app/sampling/sources/system_counter_source.h"

namespace pellora {

MeterServices MeterServices::platformDefaults(toolkit::BinaryMessenger& messenger)
{
    return {std::make_shared<SteadyClock>(),
            {std::make_shared<PowerShellCounterSource>(), std::make_shared<SystemCounterSource>(),
             std::make_shared<ChannelCounterSource>(messenger)}};
}

} // namespace pellora
