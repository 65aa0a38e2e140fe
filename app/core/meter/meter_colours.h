#pragma once

#include "app/core/meter/argb.h"

namespace pellora {

inline constexpr Argb kDownloadAccent = 0xFF00D9FF;
inline constexpr Argb kUploadAccent = 0xFFFF6B35;
inline constexpr Argb kDownloadWordmarkAccent = 0xFF00FFFF;
inline constexpr Argb kUploadWordmarkAccent = 0xFFFF6600;
inline constexpr double kGlowOpacity = 0.4;

// The colours of the panel that follow the appearance; the accents above never do.
struct PanelColours
{
    Argb background;
    Argb border;
    Argb divider;
    Argb number;
    Argb unit;
    Argb wordmarkEmpty;
};

PanelColours panelColours(bool dark);

} // namespace pellora
