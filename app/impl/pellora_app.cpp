/*
 * Assembles the widget tree: a themed root with the meter as its home and, where its parts are
 * present, a way to open the history window. Both start with the theme active at build time and
 * follow later changes through the root's signal.
 */
#include "app/impl/pellora_app.h"

#include "app/impl/history_window/usage_history_opener.h"
#include "app/impl/pellora_widget.h"
#include "app/impl/theme/appearance_source.h"
#include "app/impl/theme/themed_application.h"

namespace pellora {

PelloraApp::PelloraApp(bool isDesktop, MeterServices services, std::shared_ptr<AppearanceSource> appearance,
                       std::shared_ptr<toolkit::WindowFacility> window,
                       std::shared_ptr<SettingsStore> settings,
                       std::shared_ptr<UsageHistoryOpener> historyWindow)
    : isDesktop_(isDesktop), services_(std::move(services)), appearance_(std::move(appearance)),
      window_(std::move(window)), settings_(std::move(settings)), historyWindow_(std::move(historyWindow))
{
}

std::unique_ptr<QWidget> PelloraApp::build() const
{
    auto root = std::make_unique<ThemedApplication>(appearance_, services_.clock);
    std::function<void()> openHistory;
    // Without all three, openHistory stays empty and the meter is handed an empty function.
    if (historyWindow_ && settings_ && services_.live) {
        historyWindow_->setSources({services_.live, settings_, services_.history, services_.utcNow},
                                   root->activeTheme().brightness);
        // The window is also the connection's context, so Qt drops the connection when it is
        // destroyed and the raw pointer is not used afterwards.
        QObject::connect(root.get(), &ThemedApplication::themeChanged, historyWindow_.get(),
                         [window = historyWindow_.get()](const AppTheme& theme) {
                             window->setBrightness(theme.brightness);
                         });
        // Holds a shared pointer, which keeps the window alive as long as the callback.
        openHistory = [window = historyWindow_] { window->open(); };
    }
    auto* meter = new PelloraWidget(isDesktop_, services_, root->activeTheme(), window_, settings_,
                                    std::move(openHistory));
    root->setHome(meter);
    QObject::connect(root.get(), &ThemedApplication::themeChanged, meter, &PelloraWidget::setTheme);
    return root;
}

} // namespace pellora
