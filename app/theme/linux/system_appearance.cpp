/*
 * Makes the desktop portal the source of the system's light or dark brightness.
 */
#include "app/theme/system_appearance.h"

#include "app/theme/linux/portal_appearance.h"

namespace pellora {

std::unique_ptr<AppearanceSource> createSystemAppearanceSource()
{
    return std::make_unique<PortalAppearance>();
}

} // namespace pellora
