#pragma once

#include <string>
#include <vector>

namespace pellora {

// Which interfaces the system counters are summed over.
struct InterfaceChoice
{
    // Empty: the automatic rule (the interfaces that carry real traffic); otherwise exactly these,
    // in the order chosen, each once.
    std::vector<std::string> names;

    bool automatic() const { return names.empty(); }
    friend bool operator==(const InterfaceChoice&, const InterfaceChoice&) = default;
};

// The choice after the user ticks (or unticks) one interface. Ticking the first leaves the rule
// for a set of one; unticking the last returns to the rule.
InterfaceChoice toggledInterface(const InterfaceChoice& choice, const std::string& name);

} // namespace pellora
