#pragma once

#include "app/core/meter/panel_layout.h"
#include "app/core/meter/readout.h"

#include <QString>

namespace pellora {

// What one readout shows at one frame: its texts, its dot and its half of the wordmark.
struct ReadoutFrame
{
    QString number;
    QString unit;
    double dotIntensity = 0;
    double fill = 0;
};

// Everything one frame of the meter shows.
struct MeterFrame
{
    bool dark = false;
    PanelLayout layout;
    PerReadout<ReadoutFrame> readouts;
};

} // namespace pellora
