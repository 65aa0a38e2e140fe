#include "app/impl/history/desktop_notification.h"

#include "app/core/logging.h"

namespace pellora::history {

// Nothing here shows notifications on the desktop.
void notifyDesktop(const NotificationText& text)
{
    qCWarning(lcHistory, "cannot show the data limit notification \"%s\" here", text.summary.c_str());
}

} // namespace pellora::history
