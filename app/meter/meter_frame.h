#pragma once

#include "app/meter/panel_layout.h"

#include <QString>

namespace pellora {

// What one readout shows at one frame.
struct ReadoutFrame
{
    QString number;
    QString unit;
    double dotIntensity = 0;
};

// Everything one frame of the meter shows.
struct MeterFrame
{
    bool dark = false;
    PanelLayout layout;
    ReadoutFrame download;
    ReadoutFrame upload;
    double downloadFill = 0;
    double uploadFill = 0;
};

} // namespace pellora
