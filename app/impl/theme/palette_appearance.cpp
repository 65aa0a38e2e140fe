/*
 * Derives light or dark from the application palette and caches it, so a palette change is
 * announced only when it flips the brightness.
 */
#include "app/impl/theme/palette_appearance.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace pellora {

Brightness paletteBrightness()
{
    const QPalette palette = QGuiApplication::palette();
    // Equal lightness counts as light, since the window must be strictly darker.
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness()
               ? Brightness::Dark
               : Brightness::Light;
}

PaletteAppearance::PaletteAppearance(QObject* parent)
    : AppearanceSource(parent), current_(paletteBrightness())
{
    // The application object must exist before this source is created.
    QGuiApplication::instance()->installEventFilter(this);
}

bool PaletteAppearance::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == QGuiApplication::instance() && event->type() == QEvent::ApplicationPaletteChange) {
        const Brightness now = paletteBrightness();
        if (now != current_) {
            current_ = now;
            emit changed(now);
        }
    }
    // Never consumes the event, so its normal handling goes on.
    return false;
}

} // namespace pellora
