/*
 * Builds the widget tree: a themed root, with the meter as its home, that passes each theme change
 * on to the meter.
 */
#include "app/pellora_app.h"

#include "app/pellora_widget.h"
#include "app/theme/appearance_source.h"
#include "app/theme/themed_application.h"

namespace pellora {

PelloraApp::PelloraApp(bool isDesktop, MeterServices services, std::shared_ptr<AppearanceSource> appearance,
                       std::optional<WindowControls> controls)
    : isDesktop_(isDesktop), services_(std::move(services)), appearance_(std::move(appearance)),
      controls_(std::move(controls))
{
}

std::unique_ptr<QWidget> PelloraApp::build() const
{
    auto root = std::make_unique<ThemedApplication>(appearance_, services_.clock);
    auto* meter = new PelloraWidget(isDesktop_, services_, root->activeTheme(), controls_);
    root->setHome(meter);
    // The callback holds a bare pointer, so the meter must live for as long as root can report a
    // theme.
    root->onThemeChanged([meter](const AppTheme& theme) { meter->setTheme(theme); });
    return root;
}

} // namespace pellora
