/*
 * Shows a window on a real X display, gives it input regions of several widths and asks the X
 * server which shape it holds. The expected rectangles come from roundedRectRows with the same
 * area, radius and pixel ratio. The test fails without an X display and is skipped where a
 * compositing manager runs.
 */
#include "host/plugins/linux/x11_compositor.h"
#include "host/plugins/rounded_rows.h"
#include "host/plugins/window_management_plugin.h"

#include <QCoro/QCoroTask>
#include <QGuiApplication>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <xcb/shape.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace pellora::host {
namespace {

std::vector<QRect> shapeRectangles(xcb_connection_t* connection, xcb_window_t window, xcb_shape_kind_t kind)
{
    // XCB allocates the reply with malloc, so free has to release it, on the early return too.
    const std::unique_ptr<xcb_shape_get_rectangles_reply_t, decltype(&std::free)> reply(
        xcb_shape_get_rectangles_reply(connection, xcb_shape_get_rectangles(connection, window, kind),
                                       nullptr),
        &std::free);
    std::vector<QRect> rectangles;
    // A failed request gives an empty list, which then differs from the expected rows.
    if (!reply)
        return rectangles;
    const xcb_rectangle_t* first = xcb_shape_get_rectangles_rectangles(reply.get());
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply.get()); ++i)
        rectangles.emplace_back(first[i].x, first[i].y, first[i].width, first[i].height);
    return rectangles;
}

// Without a compositing manager the window's outline is the panel's rounded rectangle, as its input
// region is, and follows the panel as it grows and shrinks.
TEST(WindowShape, IsThePanelsWhileNoCompositingManagerRuns)
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(x11, nullptr) << "needs an X display";
    QWidget window;
    WindowManagementPlugin facility(window);
    QCoro::waitFor(facility.setSize({420, 90}));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto id = static_cast<xcb_window_t>(window.winId());
    if (x11::composited(x11->connection(), id))
        GTEST_SKIP() << "a compositing manager runs on this display";

    // The widths go up and then below the first, so a shape that could only grow would fail in the
    // third round. Their fractions also bring rounding into play.
    for (const QRectF& area : {QRectF(0, 0, 276.3, 34), QRectF(0, 0, 331.7, 34), QRectF(0, 0, 250.2, 34)}) {
        QCoro::waitFor(facility.setInputRegion(area, 12));
        const std::vector<QRect> rows = roundedRectRows(area, 12, window.devicePixelRatio());
        EXPECT_EQ(shapeRectangles(x11->connection(), id, XCB_SHAPE_SK_BOUNDING), rows) << area.width();
        EXPECT_EQ(shapeRectangles(x11->connection(), id, XCB_SHAPE_SK_INPUT), rows) << area.width();
    }
}

} // namespace
} // namespace pellora::host
