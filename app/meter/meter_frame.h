#pragma once

#include "app/meter/panel_layout.h"
#include "app/meter/readout.h"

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

// A readout's dot, number and unit on the panel.
inline const ReadoutLayout& readoutLayout(const PanelLayout& layout, Readout readout)
{
    return readout == Readout::Download ? layout.download : layout.upload;
}

// The half of the wordmark that fills with a readout's rate.
inline const Box& wordmarkHalf(const PanelLayout& layout, Readout readout)
{
    return readout == Readout::Download ? layout.wordmarkFirst : layout.wordmarkSecond;
}

} // namespace pellora
