/*
 * Makes the application palette the only source of the appearance here.
 */
#include "app/impl/theme/system_appearance.h"

#include "app/impl/theme/palette_appearance.h"

namespace pellora {

std::unique_ptr<AppearanceSource> createSystemAppearanceSource()
{
    return std::make_unique<PaletteAppearance>();
}

} // namespace pellora
