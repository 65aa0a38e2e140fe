#pragma once

#include "app/parsers/counter_sample.h"

#include <optional>
#include <string>
#include <vector>

namespace pellora {

// What the panel tells on hover, such as "Counting eth0, wlan0 — since start ↓ 1.2 GB ↑ 80.4 MB":
// the interfaces counted (nullopt: a source that gives one total for all adapters) and the bytes
// moved since start, scaled as the readouts are; with today's bytes, while the usage history is
// kept, " — today ↓ 3.1 GB ↑ 200 MB" after them; and with the bytes of the billing cycle that count
// against a data limit, " — this cycle 41.2 GB of 50.0 GB".
struct LimitStanding
{
    std::int64_t used = 0;
    std::int64_t limit = 0;
};
std::string panelDetails(const std::optional<std::vector<std::string>>& counted, CounterSample sinceStart,
                         std::optional<CounterSample> today = {}, std::optional<LimitStanding> cycle = {});

// A byte total as the readouts write a rate, without the "/s": "1.2 GB".
std::string formatBytes(std::int64_t bytes);

} // namespace pellora
