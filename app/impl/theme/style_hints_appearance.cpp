/*
 * Reports the colour scheme of Qt's style hints, or the palette's brightness while that scheme is
 * unknown. Changes of either lead to the same check, so one system change seen by both is
 * announced once.
 */
#include "app/impl/theme/style_hints_appearance.h"

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)

#include "app/impl/theme/palette_appearance.h"

#include <QGuiApplication>
#include <QStyleHints>

namespace pellora {

// last_ is initialised through current(), which may read palette_, so palette_ must stay declared
// before it.
StyleHintsAppearance::StyleHintsAppearance(QObject* parent)
    : AppearanceSource(parent), palette_(new PaletteAppearance(this)), last_(current())
{
    connect(QGuiApplication::styleHints(), &QStyleHints::colorSchemeChanged, this,
            &StyleHintsAppearance::publishIfChanged);
    connect(palette_, &AppearanceSource::changed, this, &StyleHintsAppearance::publishIfChanged);
}

Brightness StyleHintsAppearance::current() const
{
    switch (QGuiApplication::styleHints()->colorScheme()) {
    case Qt::ColorScheme::Dark:
        return Brightness::Dark;
    case Qt::ColorScheme::Light:
        return Brightness::Light;
    default:
        return palette_->current();
    }
}

void StyleHintsAppearance::publishIfChanged()
{
    const Brightness now = current();
    if (now != last_) {
        last_ = now;
        emit changed(now);
    }
}

} // namespace pellora

#endif
