#include "app/impl/main.h"

#include "app/impl/history/desktop_notification.h"
#include "app/impl/history/usage_recording.h"
#include "app/impl/history_window/live_history.h"
#include "app/impl/history_window/usage_history_opener.h"
#include "app/impl/pellora_app.h"
#include "app/impl/settings/settings_store.h"
#include "app/impl/theme/app_theme.h"
#include "app/impl/theme/appearance_source.h"
#include "app/impl/window/overlay_window.h"
#include "app/impl/window/widest_panel.h"
#include "toolkit/binding.h"
#include "toolkit/display_service.h"
#include "toolkit/window_facility.h"

namespace pellora {
namespace {

// Temporaries with destructors stay out of the coroutine below: g++ 12 destroys some of those in a
// coroutine body twice.
std::unique_ptr<QWidget> buildApp(toolkit::Binding& binding,
                                  std::shared_ptr<toolkit::WindowFacility> facility,
                                  std::shared_ptr<SettingsStore> settings,
                                  std::shared_ptr<UsageHistoryOpener> historyWindow)
{
    constexpr bool isDesktop = true;
    MeterServices services = MeterServices::platformDefaults(isDesktop, binding.router());
    if (services.interfaces)
        services.interfaces->choose(settings->values().interfaces);
    services.history = std::make_shared<history::UsageRecording>(services.source, services.clock);
    services.history->watchLimit(
        {[settings] { return settings->values().billing; }, [settings] { return settings->values().alerted; },
         [settings](const history::AlertRecord& alerted) { settings->setAlerted(alerted); },
         history::notifyDesktop});
    services.history->setKept(settings->values().keepHistory);
    services.live = std::make_shared<LiveHistory>(services.utcNow);
    return PelloraApp(isDesktop, services, createPlatformAppearanceSource(), std::move(facility),
                      std::move(settings), std::move(historyWindow))
        .build();
}

std::shared_ptr<SettingsStore> openSettings()
{
    return std::make_shared<SettingsStore>(SettingsStore::defaultPath());
}

OverlayWindowOptions overlayOptions(const PelloraSettings& settings)
{
    OverlayWindowOptions options;
    if (settings.rememberPosition && settings.lastPosition && platformPlacesWindows())
        options.remembered = RememberedPlace{*settings.lastPosition, widestPanelSize(bodyFont())};
    return options;
}

} // namespace

QCoro::Task<> main()
{
    // Nothing here is caught: a failure stops start-up at its step, before the meter starts.
    toolkit::Binding& binding = toolkit::Binding::initialize();
    // Answered from the start: a request that comes with this start arrives while the meter is
    // still being set up, and the window opens once it is.
    const auto historyWindow = std::make_shared<UsageHistoryOpener>();
    answerUsageHistoryRequests(binding.router(), historyWindow);

    const auto settings = openSettings();
    const auto facility = binding.windowFacility();
    co_await facility->initialize();
    const auto displays = binding.displayService();
    ReadyCallback ready = [facility] { return showOverlay(facility); };
    co_await prepareToShow(*facility, *displays, overlayOptions(settings->values()), std::move(ready));

    binding.setSystemOverlayStyle({0x00000000, toolkit::SystemOverlayStyle::IconBrightness::Light});

    binding.startApplication(buildApp(binding, facility, settings, historyWindow));
}

} // namespace pellora
