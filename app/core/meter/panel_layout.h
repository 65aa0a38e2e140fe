#pragma once

#include "app/core/meter/readout.h"

#include <QRectF>

namespace pellora {

// A laid-out line of text: its advance width and the parts of its line box above and below the baseline.
struct TextExtent
{
    double width = 0;
    double ascent = 0;
    double descent = 0;

    double height() const { return ascent + descent; }
};

struct ReadoutExtents
{
    TextExtent number;
    TextExtent unit;
};

// Where one readout's parts sit, in panel coordinates.
struct ReadoutLayout
{
    QRectF dot;
    QRectF number;
    QRectF unit;
    double baseline = 0;
};

// The whole panel in logical pixels, its top-left corner at (0, 0).
struct PanelLayout
{
    QRectF panel;
    PerReadout<ReadoutLayout> readouts;
    QRectF divider;
    // The half of the wordmark that fills with each readout's rate: "QUOR", then "VELT".
    PerReadout<QRectF> wordmark;
};

namespace panel_metrics {
inline constexpr double kCornerRadius = 12;
inline constexpr double kBorderWidth = 1;
inline constexpr double kPaddingHorizontal = 18;
inline constexpr double kPaddingVertical = 8;
inline constexpr double kDotDiameter = 7;
inline constexpr double kDotGap = 6;
inline constexpr double kUnitGap = 3;
inline constexpr double kDividerWidth = 1;
inline constexpr double kDividerHeight = 14;
inline constexpr double kDividerMargin = 8;
inline constexpr double kWordmarkGap = 8;
} // namespace panel_metrics

// Lays out the panel's row: download readout, divider, upload readout, then the wordmark's halves,
// each centred vertically, the row only as wide as its children, inside the border and padding.
PanelLayout layoutPanel(const PerReadout<ReadoutExtents>& readouts, const PerReadout<TextExtent>& wordmark);

} // namespace pellora
