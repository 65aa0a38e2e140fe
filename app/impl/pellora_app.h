#pragma once

#include "app/impl/sampling/meter_services.h"

#include <QWidget>

#include <memory>

namespace toolkit {
class WindowFacility;
}

namespace pellora {

class AppearanceSource;
class SettingsStore;
class UsageHistoryOpener;

// The application root component: the themes, and the page that holds the meter, which is given
// the window and the settings (see PelloraWidget); the usage history window, given its opener,
// opens from the meter's menu and follows the theme.
class PelloraApp final
{
public:
    PelloraApp(bool isDesktop, MeterServices services, std::shared_ptr<AppearanceSource> appearance,
               std::shared_ptr<toolkit::WindowFacility> window = nullptr,
               std::shared_ptr<SettingsStore> settings = nullptr,
               std::shared_ptr<UsageHistoryOpener> historyWindow = nullptr);

    std::unique_ptr<QWidget> build() const;

private:
    bool isDesktop_;
    MeterServices services_;
    std::shared_ptr<AppearanceSource> appearance_;
    std::shared_ptr<toolkit::WindowFacility> window_;
    std::shared_ptr<SettingsStore> settings_;
    std::shared_ptr<UsageHistoryOpener> historyWindow_;
};

} // namespace pellora
