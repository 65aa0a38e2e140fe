#pragma once

#include <string>
#include <vector>

namespace pellora {

// Which interfaces a system source counts: the platform's own rule, or the names a user chose
// (a chosen name that is not listed counts nothing until it is).
struct InterfaceChoice
{
    bool automatic = true;
    std::vector<std::string> names; // used only when automatic is false

    friend bool operator==(const InterfaceChoice&, const InterfaceChoice&) = default;
};

} // namespace pellora
