// An App library whose entry fails while it prepares the window, for checking from outside how
// pellora ends a start-up that fails before anything is visible.
#include "app/window/overlay_window.h"
#include "tests/support/fake_window_facility.h"
#include "toolkit/engine.h"

namespace {

QCoro::Task<> prepareWithFailingFacility(std::shared_ptr<pellora::testing::FakeWindowFacility> facility,
                                         std::shared_ptr<pellora::testing::FakeDisplayService> displays)
{
    co_await pellora::prepareToShow(*facility, *displays, pellora::OverlayWindowOptions{}, {});
}

QCoro::Task<> failingMain()
{
    auto facility = std::make_shared<pellora::testing::FakeWindowFacility>();
    facility->failing = {"setAlwaysOnTop"};
    return prepareWithFailingFacility(facility, std::make_shared<pellora::testing::FakeDisplayService>());
}

} // namespace

extern "C" __attribute__((visibility("default"))) toolkit::Entrypoint toolkit_app_entrypoint()
{
    return &failingMain;
}
