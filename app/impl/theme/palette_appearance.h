#pragma once

#include "app/impl/theme/appearance_source.h"

namespace pellora {

// Reads the appearance from the application palette: dark when the window is darker than its text.
class PaletteAppearance final : public AppearanceSource
{
    Q_OBJECT

public:
    explicit PaletteAppearance(QObject* parent = nullptr);

    Brightness current() const override { return current_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Brightness current_;
};

// The palette's brightness, without following its changes.
Brightness paletteBrightness();

} // namespace pellora
