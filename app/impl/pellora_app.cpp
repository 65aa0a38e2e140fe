#include "app/impl/pellora_app.h"

#include "app/impl/pellora_widget.h"
#include "app/impl/theme/appearance_source.h"
#include "app/impl/theme/themed_application.h"

namespace pellora {

PelloraApp::PelloraApp(bool isDesktop, MeterServices services, std::shared_ptr<AppearanceSource> appearance,
                       std::shared_ptr<toolkit::WindowFacility> window,
                       std::shared_ptr<SettingsStore> settings)
    : isDesktop_(isDesktop), services_(std::move(services)), appearance_(std::move(appearance)),
      window_(std::move(window)), settings_(std::move(settings))
{
}

std::unique_ptr<QWidget> PelloraApp::build() const
{
    auto root = std::make_unique<ThemedApplication>(appearance_, services_.clock);
    auto* meter = new PelloraWidget(isDesktop_, services_, root->activeTheme(), window_, settings_);
    root->setHome(meter);
    QObject::connect(root.get(), &ThemedApplication::themeChanged, meter, &PelloraWidget::setTheme);
    return root;
}

} // namespace pellora
