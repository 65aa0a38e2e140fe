#pragma once

#include "app/sampling/meter_services.h"
#include "app/settings/interface_selection.h"

#include <memory>

namespace pellora {

// The interface choice that the desktop's counter source offers; nullptr for a source that gives one
// total for all adapters.
std::shared_ptr<InterfaceSelection> interfaceSelectionFor(const CounterSources& sources);

} // namespace pellora
