#pragma once

#include "app/impl/sampling/interface_selection.h"

#include <algorithm>

namespace pellora::testing {

// Sees the interfaces it is told and, like the system source, counts the automatic rule's set
// (ruleCounts) or the chosen names that it sees; records every choice.
class FakeInterfaceSelection final : public InterfaceSelection
{
public:
    std::vector<std::string> seen{"eth0", "wlan0", "docker0"};
    std::vector<std::string> ruleCounts{"eth0", "wlan0"};
    std::vector<InterfaceChoice> choices;

    std::vector<std::string> seenInterfaces() const override { return seen; }
    std::vector<std::string> countedInterfaces() const override
    {
        if (choices.empty() || choices.back().automatic())
            return ruleCounts;
        std::vector<std::string> counted;
        for (const std::string& name : seen) {
            if (std::find(choices.back().names.begin(), choices.back().names.end(), name) !=
                choices.back().names.end())
                counted.push_back(name);
        }
        return counted;
    }
    void choose(const InterfaceChoice& choice) override { choices.push_back(choice); }
};

} // namespace pellora::testing
