#pragma once

#include "app/sampling/meter_services.h"
#include "app/window/window_controls.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace pellora {

class AppearanceSource;

// The application root component: the themes, and the page that holds the meter.
class PelloraApp final
{
public:
    PelloraApp(bool isDesktop, MeterServices services, std::shared_ptr<AppearanceSource> appearance,
               std::optional<WindowControls> controls = std::nullopt);

    std::unique_ptr<QWidget> build() const;

private:
    bool isDesktop_;
    MeterServices services_;
    std::shared_ptr<AppearanceSource> appearance_;
    std::optional<WindowControls> controls_;
};

} // namespace pellora
