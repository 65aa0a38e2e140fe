#pragma once

#include "host/plugins/window_traits.h"

#include <QRectF>

#include <functional>

class QObject;
class QWidget;
class QWindow;

// What the window facility does beyond Qt's window flags, one implementation per platform.
namespace pellora::host::platform_window {

// Attributes that must be in place before the native window is created.
void prepare(QWidget& window);

// Brings the native window's state in line with traits, whether it is mapped yet or not.
void applyState(QWindow& window, const WindowTraits& traits);

// Lets pointer input reach the window only inside the rounded rectangle area, in logical window
// coordinates. Where translucent windows are not composed, the window is also cut to that area, so
// that its transparent rest does not show black.
void setShape(QWindow& window, const QRectF& area, double cornerRadius);

// Calls changed, for as long as owner lives, whenever windows start or stop being composed.
void watchComposition(QObject& owner, std::function<void()> changed);

// Hands the primary button's drag to the windowing system, with the point pressedAt (in logical
// window coordinates) kept under the pointer where the system lets it be chosen. False when the
// system refuses.
bool startMove(QWindow& window, QPointF pressedAt);

} // namespace pellora::host::platform_window
