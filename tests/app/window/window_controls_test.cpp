/*
 * Runs window controls over a fake facility whose two calls are set to fail, and checks that both
 * calls still reach the facility with their arguments while no exception gets out to the caller.
 */
#include "app/window/window_controls.h"

#include "tests/support/exact_geometry.h"
#include "tests/support/fake_window_facility.h"

#include <gtest/gtest.h>

namespace pellora {
namespace {

using testing::FakeWindowFacility;

TEST(WindowControls, DriveTheFacilityAndSwallowItsFailures)
{
    const auto facility = std::make_shared<FakeWindowFacility>();
    facility->failing = {"startDragging", "setInputRegion"};
    const WindowControls controls = windowControlsFor(facility);

    ::testing::internal::CaptureStderr();
    EXPECT_NO_THROW(controls.startDragging(QPointF(40, 15)));
    EXPECT_NO_THROW(controls.setInputRegion(QRectF(4, 2, 300, 40), 12));
    const std::string reported = ::testing::internal::GetCapturedStderr();

    // Vectors compare element by element, so this also fixes the order and that neither failed
    // call is tried again.
    EXPECT_EQ(facility->calls, (std::vector<std::string>{"startDragging", "setInputRegion"}));
    EXPECT_THAT(facility->dragPressedAt, testing::Exactly(QPointF(40, 15)));
    EXPECT_THAT(facility->inputRegion, testing::Exactly(QRectF(4, 2, 300, 40)));
    EXPECT_NE(reported.find("startDragging failed"), std::string::npos) << reported;
}

} // namespace
} // namespace pellora
