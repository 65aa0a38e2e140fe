#include "host/plugins/platform_window.h"

#include <QWidget>

namespace pellora::host::platform_window {

bool toolWindowSkipsTaskbar()
{
    return true;
}

void prepare(QWidget&) {}

void applyState(QWindow&, const WindowTraits&) {}

void setInputRegion(QWindow&, const QRectF&, double)
{
    // Layered translucent windows are hit-tested by their alpha: fully transparent pixels pass
    // clicks through already.
}

} // namespace pellora::host::platform_window
