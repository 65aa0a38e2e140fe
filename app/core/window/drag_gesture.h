#pragma once

#include <QPointF>
#include <QtCore/qnamespace.h>

namespace pellora {

// When a press on the panel becomes a window drag: the primary button (Qt::LeftButton) goes down on
// the panel and the pointer then moves at least the threshold (Manhattan distance, as Qt's drag idiom)
// from there. Each press starts at most one drag. Only the primary button arms and disarms it.
class DragGesture final
{
public:
    explicit DragGesture(double threshold) : threshold_(threshold) {}

    void press(Qt::MouseButton button, QPointF at, bool onPanel);
    // Where the last primary press went down.
    QPointF pressedAt() const { return origin_; }
    // True exactly once per press: on the move that reaches the threshold.
    bool move(QPointF to);
    void release(Qt::MouseButton button);

private:
    enum class Phase { Idle, Armed, Dragging };

    double threshold_;
    Phase phase_ = Phase::Idle;
    QPointF origin_;
};

} // namespace pellora
