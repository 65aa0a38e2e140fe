#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>

#include <cstddef>
#include <vector>

namespace pellora {

// The rounded fill and border of the panel, which change only with the appearance, the panel's size
// and the scale. Columns of the straight middle part are all alike, so a new width, as when the texts
// change, is composed: the left end and one middle column, kept for the appearance, height and scale,
// are copied, and only the right end's corners are painted, as part of the whole panel. Right ends are
// kept too, by where the right edge lies among the device pixels: text advances come in steps of 1/64
// pixel, so few places recur, and a width whose right edge lies where a kept one's did is only copies.
// Where the scale is not a multiple of 1/1024 a right end is kept for its one width. The divider, which
// moves with the texts, is not part of it.
class PanelBackground
{
public:
    // Kept right ends save about 5 % of the program's CPU while traffic flows, once the right edge's
    // places are kept: painting one took about 120 µs in the running program (31 µs warm).
    // Right ends kept for a look; the least recently used one goes first. Each holds only the corner
    // rows and one row between them, at most (12 x scale + 3) device pixels wide and twice as tall: all
    // of them 113 KiB at scale 1, 365 KiB at scale 2.
    static constexpr std::size_t kKeptRightEnds = 64;

    // The background of a panel of this size whose top-left corner is at (0, 0), at this scale.
    const QImage& image(bool dark, const QSizeF& panel, double devicePixelRatio);

private:
    struct Look
    {
        bool dark = false;
        double height = -1;
        double devicePixelRatio = 0;

        bool operator==(const Look&) const = default;
    };

    struct RightEnd
    {
        struct Key
        {
            // Where the panel's right edge lies in the right end, in device pixels from its first column.
            double edge = 0;
            // The panel's width where the edge alone does not decide the pixels, otherwise 0.
            double width = 0;

            bool operator==(const Key&) const = default;
        };

        Key key;
        // The right end's rows above the straight part's, one of the straight part's, and those below.
        QImage rows;
    };

    // The right end of a panel of the last look from the device column firstColumn on, kept or else
    // painted into image_, which is then of the panel's size and scale.
    const QImage& keptRightEnd(const QSizeF& panel, int firstColumn, int topRowsEnd, int bottomRowsStart);

    Look look_;
    // A narrow panel of the look, whose left end and middle column are those of every panel of the look.
    QImage narrowPanel_;
    // The most recently used last.
    std::vector<RightEnd> rightEnds_;
    double width_ = -1;
    QImage image_;
};

// The whole background of a panel of this size whose top-left corner is at (0, 0), painted anew.
QImage paintedBackground(bool dark, const QSizeF& panel, double devicePixelRatio);

// The divider's rectangle on the device pixel grid, so it stays one sharp line at any scale.
QRectF dividerRect(const QRectF& divider, double devicePixelRatio);

} // namespace pellora
