#pragma once

#include "toolkit/display_service.h"

namespace toolkit {
class PluginRegistrar;
}

namespace pellora::host {

// The display service over Qt's screens and cursor, in Qt's logical desktop coordinates.
class DisplayQueryPlugin final : public toolkit::DisplayService
{
public:
    static constexpr const char* kClassName = "DisplayQueryPlugin";

    static void registerWithRegistrar(toolkit::PluginRegistrar& registrar);

    QCoro::Task<toolkit::Display> primaryDisplay() override;
    QCoro::Task<std::vector<toolkit::Display>> allDisplays() override;
    QCoro::Task<QPointF> cursorScreenPoint() override;
};

} // namespace pellora::host
