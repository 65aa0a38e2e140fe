#include "app/settings/source_interface_selection.h"

namespace pellora {

std::shared_ptr<InterfaceSelection> interfaceSelectionFor(const CounterSources& sources)
{
    // The PowerShell and channel sources give one total. SystemCounterSource does not report the
    // names it sums yet either; its adapter onto InterfaceSelection is returned here once it does.
    static_cast<void>(sources);
    return nullptr;
}

} // namespace pellora
