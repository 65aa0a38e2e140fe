/*
 * Flips one name in a copy of the choice: a new name joins at the end, a removed one leaves the
 * others' order.
 */
#include "app/core/sampling/interface_choice.h"

#include <algorithm>

namespace pellora {

InterfaceChoice toggledInterface(const InterfaceChoice& choice, const std::string& name)
{
    InterfaceChoice next = choice;
    const auto found = std::find(next.names.begin(), next.names.end(), name);
    if (found == next.names.end())
        next.names.push_back(name);
    else
        next.names.erase(found);
    return next;
}

} // namespace pellora
