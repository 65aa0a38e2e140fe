/*
 * Turns measured text extents into rectangles for a single-row panel whose top-left corner is at
 * (0, 0). The readouts are measured first, because the row's height must be known before anything
 * can be centred in it. A running x then moves from left to right, and where it stops sets the
 * panel's width. Nothing is rounded to device pixels here.
 */
#include "app/meter/panel_layout.h"

#include <algorithm>

namespace pellora {
namespace {

using namespace panel_metrics;

struct Extent
{
    double width;
    double height;
};

// The dot, a gap, then number and unit side by side on their common baseline.
Extent readoutExtent(const ReadoutExtents& readout)
{
    // Ascent and descent are maximised apart, as they may come from different texts: 20 + 2 beside
    // 10 + 6 needs 26, not 22.
    const double above = std::max(readout.number.ascent, readout.unit.ascent);
    const double below = std::max(readout.number.descent, readout.unit.descent);
    const double width = kDotDiameter + kDotGap + readout.number.width + kUnitGap + readout.unit.width;
    return {width, std::max(kDotDiameter, above + below)};
}

// Centres the readout in the row, then the text group in the readout, and hangs both texts from
// one baseline. With ascents 20 and 10, descents 5 and 3, a smaller dot and a row 31 high from 0,
// the group starts at 3, the baseline is 23 and the unit's top is 13.
ReadoutLayout placeReadout(const ReadoutExtents& readout, double x, double rowTop, double rowHeight)
{
    const Extent extent = readoutExtent(readout);
    const double top = rowTop + (rowHeight - extent.height) / 2;
    const double above = std::max(readout.number.ascent, readout.unit.ascent);
    const double below = std::max(readout.number.descent, readout.unit.descent);
    const double groupTop = top + (extent.height - (above + below)) / 2;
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

PanelLayout layoutPanel(const ReadoutExtents& download, const ReadoutExtents& upload,
                        const WordmarkExtents& wordmark)
{
    const Extent downloadExtent = readoutExtent(download);
    const Extent uploadExtent = readoutExtent(upload);
    const double wordmarkHeight = std::max(wordmark.first.height(), wordmark.second.height());
    const double rowHeight =
        std::max({downloadExtent.height, kDividerHeight, uploadExtent.height, wordmarkHeight});

    const double inset = kBorderWidth;
    const double rowLeft = inset + kPaddingHorizontal;
    const double rowTop = inset + kPaddingVertical;

    PanelLayout layout;
    double x = rowLeft;
    layout.download = placeReadout(download, x, rowTop, rowHeight);
    // The extent's width must equal the distance placeReadout covers from x to the unit's right
    // edge, so a gap changed in one has to change in the other.
    x += downloadExtent.width + kDividerMargin;
    layout.divider = centredIn(x, kDividerWidth, kDividerHeight, rowTop, rowHeight);
    x += kDividerWidth + kDividerMargin;
    layout.upload = placeReadout(upload, x, rowTop, rowHeight);
    x += uploadExtent.width + kWordmarkGap;
    layout.wordmarkFirst = centredIn(x, wordmark.first.width, wordmark.first.height(), rowTop, rowHeight);
    x += wordmark.first.width;
    layout.wordmarkSecond = centredIn(x, wordmark.second.width, wordmark.second.height(), rowTop, rowHeight);
    x += wordmark.second.width;

    // The right and bottom repeat the padding and border that rowLeft and rowTop put on the left
    // and top.
    layout.panel = {0, 0, x + kPaddingHorizontal + inset, rowTop + rowHeight + kPaddingVertical + inset};
    return layout;
}

} // namespace pellora
