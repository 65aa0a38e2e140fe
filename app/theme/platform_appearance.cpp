/*
 * Chooses the appearance source at compile time: StyleHintsAppearance from Qt 6.5 on, the system's
 * own source for older Qt. Only the chosen one's header is included.
 */
#include "app/theme/appearance_source.h"

#include <QtGlobal>

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
#include "app/theme/style_hints_appearance.h"
#else
#include "app/theme/system_appearance.h"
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
