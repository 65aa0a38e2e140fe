/*
 * Builds an alert's summary and body around one shared sentence with the amount used, the limit
 * and the cycle's last day.
 */
#include "app/core/history/alert_notification.h"

#include "app/core/history/amount_text.h"

namespace pellora::history {

NotificationText alertNotification(UsageAlert alert, const CycleUsage& usage, const BillingCycle& cycle)
{
    const std::string used = amountText(usage.used) + " of " + amountText(usage.limit.value_or(0)) +
                             " this cycle, which ends on " + cycle.last.toString(Qt::ISODate).toStdString();
    switch (alert) {
    case UsageAlert::Reached80:
        return {"80 % of the data limit used", used + "."};
    case UsageAlert::Reached100:
        return {"The data limit is used up", used + "."};
    case UsageAlert::PaceOver:
        break;
    }
    // Only the pace alert adds a forecast. Without a pace it repeats the amount used, so the
    // sentence still holds a figure.
    return {"On pace to go over the data limit",
            used + "; at this pace it comes to " + amountText(usage.pace.value_or(usage.used)) + "."};
}

} // namespace pellora::history
