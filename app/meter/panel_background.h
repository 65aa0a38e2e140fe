#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>

namespace pellora {

// The rounded fill and border of the panel, which change only with the appearance, the panel's size
// and the scale. Columns of the straight middle part are all alike, so a new width, as when the texts
// change, is composed: the left end and one middle column, kept for the appearance, height and scale,
// are copied, and only the right end's corners are painted, as part of the whole panel. The divider,
// which moves with the texts, is not part of it.
class PanelBackground
{
public:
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

    // The right end of a panel of the last look from the device column firstColumn on: its rows
    // above topRowsEnd, one of the straight part's, and those from bottomRowsStart on.
    QImage rightEndImage(const QSizeF& panel, int firstColumn, int topRowsEnd, int bottomRowsStart) const;

    Look look_;
    // A narrow panel of the look, whose left end and middle column are those of every panel of the look.
    QImage narrowPanel_;
    double width_ = -1;
    QImage image_;
};

// The whole background of a panel of this size whose top-left corner is at (0, 0), painted anew.
QImage paintedBackground(bool dark, const QSizeF& panel, double devicePixelRatio);

// The divider's rectangle on the device pixel grid, so it stays one sharp line at any scale.
QRectF dividerRect(const QRectF& divider, double devicePixelRatio);

} // namespace pellora
