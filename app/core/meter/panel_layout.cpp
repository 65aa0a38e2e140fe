/*
 * Works out where each part of the panel goes from measured text sizes alone. layoutPanel first
 * measures both readouts to find the row's height, then moves an x position from left to right,
 * placing each part and stepping past it. The panel's own size follows from where that position
 * ends.
 */
#include "app/core/meter/panel_layout.h"

#include <algorithm>

namespace pellora {
namespace {

using namespace panel_metrics;

struct Extent
{
    double width = 0;
    double height = 0;
};

// The dot, a gap, then number and unit side by side on their common baseline.
Extent readoutExtent(const ReadoutExtents& readout)
{
    // The tallest ascent and the deepest descent may come from different texts: 15 and 4 beside 10
    // and 5 need a height of 20, more than either text alone.
    const double above = std::max(readout.number.ascent, readout.unit.ascent);
    const double below = std::max(readout.number.descent, readout.unit.descent);
    const double width = kDotDiameter + kDotGap + readout.number.width + kUnitGap + readout.unit.width;
    return {width, std::max(kDotDiameter, above + below)};
}

// Places the dot, number and unit with the same widths and gaps that readoutExtent adds up, so a
// change to one must be made in the other or the next part will overlap or drift.
ReadoutLayout placeReadout(const ReadoutExtents& readout, double x, double rowTop, double rowHeight)
{
    const Extent extent = readoutExtent(readout);
    const double top = rowTop + (rowHeight - extent.height) / 2;
    const double above = std::max(readout.number.ascent, readout.unit.ascent);
    const double below = std::max(readout.number.descent, readout.unit.descent);
    const double groupTop = top + (extent.height - (above + below)) / 2;
    // With a row top of 9, a row height of 20 and ascents of 15 and 10, the baseline is 24, the
    // number's top 9 and the unit's top 14.
    const double baseline = groupTop + above;

    ReadoutLayout layout;
    layout.dot = {x, top + (extent.height - kDotDiameter) / 2, kDotDiameter, kDotDiameter};
    const double numberX = x + kDotDiameter + kDotGap;
    layout.number = {numberX, baseline - readout.number.ascent, readout.number.width,
                     readout.number.height()};
    const double unitX = numberX + readout.number.width + kUnitGap;
    layout.unit = {unitX, baseline - readout.unit.ascent, readout.unit.width, readout.unit.height()};
    layout.baseline = baseline;
    return layout;
}

QRectF centredIn(double x, double width, double height, double rowTop, double rowHeight)
{
    return {x, rowTop + (rowHeight - height) / 2, width, height};
}

} // namespace

PanelLayout layoutPanel(const PerReadout<ReadoutExtents>& readouts, const PerReadout<TextExtent>& wordmark)
{
    PerReadout<Extent> extents;
    // Starting from the divider's height keeps the row at least that tall. The loop must finish
    // before anything is placed, because centring needs the final height.
    double rowHeight = kDividerHeight;
    for (const Readout readout : kReadouts) {
        extents[readout] = readoutExtent(readouts[readout]);
        rowHeight = std::max({rowHeight, extents[readout].height, wordmark[readout].height()});
    }

    const double inset = kBorderWidth;
    const double rowLeft = inset + kPaddingHorizontal;
    const double rowTop = inset + kPaddingVertical;

    PanelLayout layout;
    double x = rowLeft;
    layout.readouts[Readout::Download] = placeReadout(readouts[Readout::Download], x, rowTop, rowHeight);
    x += extents[Readout::Download].width + kDividerMargin;
    layout.divider = centredIn(x, kDividerWidth, kDividerHeight, rowTop, rowHeight);
    x += kDividerWidth + kDividerMargin;
    layout.readouts[Readout::Upload] = placeReadout(readouts[Readout::Upload], x, rowTop, rowHeight);
    x += extents[Readout::Upload].width + kWordmarkGap;
    for (const Readout readout : kReadouts) {
        const TextExtent& half = wordmark[readout];
        layout.wordmark[readout] = centredIn(x, half.width, half.height(), rowTop, rowHeight);
        // No gap is added, so the two halves join into one word.
        x += half.width;
    }

    // x and rowTop already include the left and top border and padding, so only the right and
    // bottom ones are added.
    layout.panel = {0, 0, x + kPaddingHorizontal + inset, rowTop + rowHeight + kPaddingVertical + inset};
    return layout;
}

} // namespace pellora
