#pragma once

#include "app/core/history/alert_notification.h"

namespace pellora::history {

// Shows a notification on the desktop without waiting for it: the freedesktop Notifications
// service's Notify on the session bus. Where there is no bus or no such service, or it refuses, one
// line goes to the history's logging category and nothing else happens.
void notifyDesktop(const NotificationText& text);

} // namespace pellora::history
