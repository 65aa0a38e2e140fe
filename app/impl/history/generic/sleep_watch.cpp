#include "app/impl/history/sleep_watch.h"

namespace pellora::history {

// Nothing here tells of a coming suspend: the history is written each minute and at quit.
bool watchPrepareForSleep(QObject&)
{
    return false;
}

} // namespace pellora::history
