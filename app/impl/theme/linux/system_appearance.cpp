#include "app/impl/theme/system_appearance.h"

#include "app/impl/theme/linux/portal_appearance.h"
#include "app/impl/theme/palette_appearance.h"

#include <QDBusConnection>

namespace pellora {

std::unique_ptr<AppearanceSource> createSystemAppearanceSource()
{
    // Without a session bus there is no portal to ask.
    if (!QDBusConnection::sessionBus().isConnected())
        return std::make_unique<PaletteAppearance>();
    return std::make_unique<PortalAppearance>();
}

} // namespace pellora
