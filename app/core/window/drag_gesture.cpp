#include "app/core/window/drag_gesture.h"

#include <cmath>

namespace pellora {

void DragGesture::press(Qt::MouseButton button, QPointF at, bool onPanel)
{
    // A primary press always starts afresh: the window system may keep the release of a drag.
    if (button != Qt::LeftButton)
        return;
    phase_ = onPanel ? Phase::Armed : Phase::Idle;
    origin_ = at;
}

bool DragGesture::move(QPointF to)
{
    if (phase_ != Phase::Armed)
        return false;
    if (std::abs(to.x() - origin_.x()) + std::abs(to.y() - origin_.y()) < threshold_)
        return false;
    phase_ = Phase::Dragging;
    return true;
}

void DragGesture::release(Qt::MouseButton button)
{
    if (button == Qt::LeftButton)
        phase_ = Phase::Idle;
}

} // namespace pellora
