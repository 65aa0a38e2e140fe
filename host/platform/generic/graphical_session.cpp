#include "host/platform/graphical_session.h"

namespace pellora::host {

// The desktop platforms other than Linux always run inside their window system's session.
bool graphicalSessionReachable()
{
    return true;
}

} // namespace pellora::host
