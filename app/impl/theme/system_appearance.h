#pragma once

#include "app/impl/theme/appearance_source.h"

namespace pellora {

// This platform's own way of telling the appearance, for Qt versions without a colour scheme:
// the desktop portal on Linux, the palette elsewhere (Qt's palette follows macOS's appearance).
std::unique_ptr<AppearanceSource> createSystemAppearanceSource();

} // namespace pellora
