#pragma once

#include "toolkit/display.h"

namespace pellora {

enum class PointerButton { Primary, Secondary, Other };

// When a press on the panel becomes a window drag: the primary button goes down on the panel and
// the pointer then moves at least the threshold (Manhattan distance, as Qt's drag idiom) from there.
// Each press starts at most one drag. Only the primary button arms and disarms it.
class DragGesture final
{
public:
    explicit DragGesture(double threshold) : threshold_(threshold) {}

    void press(PointerButton button, toolkit::Point at, bool onPanel);
    // True exactly once per press: on the move that reaches the threshold.
    bool move(toolkit::Point to);
    void release(PointerButton button);

private:
    enum class Phase { Idle, Armed, Dragging };

    double threshold_;
    Phase phase_ = Phase::Idle;
    toolkit::Point origin_;
};

} // namespace pellora
