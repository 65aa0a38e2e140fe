#include "app/sampling/meter_services.h"

namespace pellora {

MeterServices MeterServices::platformDefaults(toolkit::BinaryMessenger& messenger)
{
    static_cast<void>(messenger);
    return {std::make_shared<SteadyClock>(), {}};
}

} // namespace pellora
