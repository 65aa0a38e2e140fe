#pragma once

#include "app/core/sampling/interface_choice.h"

#include <string>
#include <vector>

namespace pellora {

// What the panel's menu and details need of a counter source that sums named interfaces.
class InterfaceSelection
{
public:
    virtual ~InterfaceSelection() = default;

    // The interfaces the source saw in its last read, sorted.
    virtual std::vector<std::string> seenInterfaces() const = 0;
    // The interfaces its sums count now.
    virtual std::vector<std::string> countedInterfaces() const = 0;
    // From the next read on, counts what choice names; the change itself adds no traffic.
    virtual void choose(const InterfaceChoice& choice) = 0;
};

} // namespace pellora
