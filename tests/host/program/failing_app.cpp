// An App library whose entry prepares and shows the window on a fake facility where the step named
// by PELLORA_FAILING_STEP fails, for checking from outside how pellora ends a start-up that fails
// before anything is visible: the fake shows nothing, so the window never becomes visible.
#include "app/impl/window/overlay_window.h"
#include "app/pellora_app_export.h"
#include "tests/support/fake_window_facility.h"
#include "toolkit/engine.h"

namespace {

QCoro::Task<> prepareWithFailingFacility(std::shared_ptr<pellora::testing::FakeWindowFacility> facility,
                                         std::shared_ptr<pellora::testing::FakeDisplayService> displays)
{
    pellora::ReadyCallback ready = [facility] { return pellora::showOverlay(facility); };
    co_await pellora::prepareToShow(*facility, *displays, pellora::OverlayWindowOptions{}, std::move(ready));
}

QCoro::Task<> failingMain()
{
    auto facility = std::make_shared<pellora::testing::FakeWindowFacility>();
    facility->failing = {PELLORA_FAILING_STEP};
    return prepareWithFailingFacility(facility, std::make_shared<pellora::testing::FakeDisplayService>());
}

} // namespace

extern "C" PELLORA_APP_EXPORT toolkit::Entrypoint toolkit_app_entrypoint()
{
    return &failingMain;
}
