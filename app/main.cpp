/*
 * Brings up the toolkit binding, then the window facility, then the overlay window, and last hands
 * the built app to the binding to run.
 */
#include "app/main.h"

#include "app/pellora_app.h"
#include "app/theme/appearance_source.h"
#include "app/window/overlay_window.h"
#include "toolkit/binding.h"
#include "toolkit/display_service.h"
#include "toolkit/window_facility.h"

namespace pellora {

QCoro::Task<> main()
{
    // Nothing here is caught: a failure stops start-up at its step, before the meter starts.
    toolkit::Binding& binding = toolkit::Binding::ensureInitialized();

    const auto facility = binding.windowFacility();
    const auto displays = binding.displayService();
    // Awaited first, so that prepareToShow gets a facility that is already initialised.
    co_await facility->ensureInitialized();
    co_await prepareToShow(*facility, *displays, OverlayWindowOptions{},
                           [facility] { return showOverlay(facility); });

    // Set before runApp, so the style is in place when the app starts.
    binding.setSystemOverlayStyle({0x00000000, toolkit::SystemOverlayStyle::IconBrightness::Light});

    binding.runApp(PelloraApp(true, MeterServices::platformDefaults(binding.messenger()),
                              createPlatformAppearanceSource())
                       .build());
}

} // namespace pellora
