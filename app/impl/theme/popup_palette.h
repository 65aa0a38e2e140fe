#pragma once

#include "app/core/theme/brightness.h"

#include <QPalette>

class QWidget;

namespace pellora {

// A palette of the given brightness built from fixed colours: the style's standard palette when
// light, a dark one of grey surfaces and light text when dark.
QPalette popupPalette(Brightness brightness);

// Gives root, and through it its menus, and every tooltip a palette of the brightness the panel
// shows: the application palette where it already has that brightness, so the desktop's own colours
// show, else popupPalette.
void applyPopupPalette(QWidget& root, Brightness brightness);

} // namespace pellora
