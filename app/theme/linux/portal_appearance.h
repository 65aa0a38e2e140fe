#pragma once

#include "app/theme/appearance_source.h"

#include <QCoro/QCoroTask>

#include <optional>

class QDBusVariant;

namespace pellora {

class PaletteAppearance;

// Follows the desktop portal's org.freedesktop.appearance color-scheme setting over D-Bus.
// Until the portal answers, or where it has no preference or is missing, the palette decides.
class PortalAppearance final : public AppearanceSource
{
    Q_OBJECT

public:
    explicit PortalAppearance(QObject* parent = nullptr);

    Brightness current() const override;

    // The brightness a color-scheme value asks for: 1 prefers dark, 2 prefers light, 0 has no preference.
    static std::optional<Brightness> fromColorScheme(uint value);

private slots:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    QCoro::Task<> readInitialScheme();
    void setPortalScheme(std::optional<Brightness> scheme);

    PaletteAppearance* palette_;
    std::optional<Brightness> portalScheme_;
    Brightness last_;
};

} // namespace pellora
