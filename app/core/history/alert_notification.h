#pragma once

#include "app/core/history/billing_cycle.h"
#include "app/core/history/data_limit.h"
#include "app/core/history/usage_alerts.h"

#include <string>

namespace pellora::history {

// A desktop notification's two texts.
struct NotificationText
{
    std::string summary;
    std::string body;
    bool operator==(const NotificationText&) const = default;
};

// What the desktop is told of an alert about the cycle, e.g. "80 % of the data limit used" and
// "41.2 GB of 50.0 GB this cycle, which ends on 2026-07-14."; usage holds a limit.
NotificationText alertNotification(UsageAlert alert, const CycleUsage& usage, const BillingCycle& cycle);

} // namespace pellora::history
