#pragma once

#include "app/impl/theme/appearance_source.h"

#include <QCoro/QCoroTask>
#include <QDBusConnection>

#include <chrono>
#include <optional>

class QDBusMessage;
class QDBusVariant;

namespace pellora {

class PaletteAppearance;

// Follows the desktop portal's org.freedesktop.appearance color-scheme setting over D-Bus. The
// constructor waits up to initialReadWait for the portal's answer, so the first frame shows it.
// Where the portal has no preference, is missing or has not answered yet, the palette decides.
class PortalAppearance final : public AppearanceSource
{
    Q_OBJECT

public:
    // The longest start-up waits for the portal's answer.
    static constexpr std::chrono::milliseconds kInitialReadWait{300};

    explicit PortalAppearance(QDBusConnection bus = QDBusConnection::sessionBus(),
                              std::chrono::milliseconds initialReadWait = kInitialReadWait,
                              QObject* parent = nullptr);

    Brightness current() const override;

    // The brightness a color-scheme value asks for: 1 prefers dark, 2 prefers light, 0 has no preference.
    static std::optional<Brightness> fromColorScheme(uint value);

private slots:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    // Reads the scheme again for a portal that was too slow to answer before the first frame.
    QCoro::Task<> readLateScheme();
    void applyReadReply(const QDBusMessage& reply);
    void setPortalScheme(std::optional<Brightness> scheme);

    QDBusConnection bus_;
    PaletteAppearance* palette_;
    std::optional<Brightness> portalScheme_;
    Brightness last_;
};

} // namespace pellora
