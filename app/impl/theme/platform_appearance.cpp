/*
 * Chooses the appearance source at compile time: from Qt 6.5 on the style hints carry a colour
 * scheme, before that the platform's own way is needed.
 */
#include "app/impl/theme/appearance_source.h"

#include <QtGlobal>

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
#include "app/impl/theme/style_hints_appearance.h"
#else
#include "app/impl/theme/system_appearance.h"
#endif

namespace pellora {

std::unique_ptr<AppearanceSource> createPlatformAppearanceSource()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    return std::make_unique<StyleHintsAppearance>();
#else
    return createSystemAppearanceSource();
#endif
}

} // namespace pellora
