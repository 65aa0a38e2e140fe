#pragma once

#include "app/impl/theme/appearance_source.h"

#include <QtGlobal>

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)

namespace pellora {

class PaletteAppearance;

// Follows Qt's colour scheme; where the platform reports none, the palette decides.
class StyleHintsAppearance final : public AppearanceSource
{
    Q_OBJECT

public:
    explicit StyleHintsAppearance(QObject* parent = nullptr);

    Brightness current() const override;

private:
    void publishIfChanged();

    PaletteAppearance* palette_;
    Brightness last_;
};

} // namespace pellora

#endif
