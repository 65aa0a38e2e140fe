/*
 * Tests when a press followed by movement turns into a window drag. A case is a list of press,
 * move and release steps played into one DragGesture, and the test counts how often move() reports
 * that a drag starts. Cases cover the threshold, the other buttons, presses off the panel and
 * releases that do not arrive.
 */
#include "app/core/window/drag_gesture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pellora {
namespace {

constexpr double kThreshold = 10;

// The defaults describe a left-button press on the panel, so a case spells out just what differs.
// A release leaves its position empty because DragGesture::release takes the button alone.
struct Step
{
    enum Kind { Press, Move, Release } kind;
    QPointF at;
    Qt::MouseButton button = Qt::LeftButton;
    bool onPanel = true;
};

struct GestureCase
{
    std::string name;
    std::vector<Step> steps;
    int drags;
};

Step press(double x, double y, Qt::MouseButton button = Qt::LeftButton, bool onPanel = true)
{
    return {Step::Press, {x, y}, button, onPanel};
}
Step move(double x, double y)
{
    return {Step::Move, {x, y}};
}
Step release(Qt::MouseButton button = Qt::LeftButton)
{
    return {Step::Release, {}, button};
}

class DragGestureTest : public ::testing::TestWithParam<GestureCase>
{
};

TEST_P(DragGestureTest, StartsTheExpectedNumberOfDrags)
{
    DragGesture gesture(kThreshold);
    int drags = 0;
    for (const Step& step : GetParam().steps) {
        switch (step.kind) {
        case Step::Press:
            gesture.press(step.button, step.at, step.onPanel);
            break;
        case Step::Move:
            // move() returns true for the movement that starts the drag and false for those after
            // it, so the sum is the number of drags and not of moves.
            drags += gesture.move(step.at) ? 1 : 0;
            break;
        case Step::Release:
            gesture.release(step.button);
            break;
        }
    }
    EXPECT_EQ(drags, GetParam().drags);
}

const Qt::MouseButton kSecondary = Qt::RightButton;
const Qt::MouseButton kOther = Qt::MiddleButton;

// Distance is the sum of the horizontal and vertical parts, and reaching the threshold is enough:
// from (5, 5) to (10, 10) is 5 + 5 = 10 and starts a drag, though the straight line is about 7.1.
// The moves to (9, 8), (1, 0) and (14, 5) come to 7, 9 and 9; each is measured from the press, not
// added to the last. A press and release of the secondary button in between leaves the left one
// armed.
INSTANTIATE_TEST_SUITE_P(
    Steps, DragGestureTest,
    ::testing::Values(
        GestureCase{"PressWithoutMovement", {press(5, 5), release()}, 0},
        GestureCase{"MovesWithinTheThreshold", {press(5, 5), move(9, 8), move(1, 0), move(14, 5)}, 0},
        GestureCase{"ReachingTheThresholdDiagonally", {press(5, 5), move(10, 10)}, 1},
        GestureCase{"KeepsMovingAfterTheDragStarted", {press(5, 5), move(40, 5), move(80, 5), move(5, 5)}, 1},
        GestureCase{"SecondaryButton", {press(5, 5, kSecondary), move(60, 5), release(kSecondary)}, 0},
        GestureCase{"OtherButton", {press(5, 5, kOther), move(60, 5)}, 0},
        GestureCase{"PressOffThePanel", {press(5, 5, Qt::LeftButton, false), move(60, 5)}, 0},
        GestureCase{"MoveAfterRelease", {press(5, 5), release(), move(60, 5)}, 0},
        GestureCase{"SecondaryReleaseKeepsThePrimaryArmed",
                    {press(5, 5), press(5, 5, kSecondary), release(kSecondary), move(60, 5)},
                    1},
        GestureCase{"EachPressDragsOnce", {press(5, 5), move(60, 5), release(), press(60, 5), move(0, 5)}, 2},
        // The window system may swallow the release that ends a drag; the next press starts anew.
        GestureCase{"PressAfterAReleaseNeverSeen", {press(5, 5), move(60, 5), press(60, 5), move(0, 5)}, 2},
        GestureCase{
            "PressOffThePanelDisarms", {press(5, 5), press(300, 5, Qt::LeftButton, false), move(0, 5)}, 0}),
    [](const ::testing::TestParamInfo<GestureCase>& info) { return info.param.name; });

} // namespace
} // namespace pellora
