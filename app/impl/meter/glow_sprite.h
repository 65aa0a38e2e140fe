#pragma once

#include "app/core/meter/argb.h"
#include "app/core/meter/panel_layout.h"

#include <QImage>
#include <QRectF>

namespace pellora {

// The blurred shadow of a dot, rendered once per accent and device pixel ratio so it stays crisp
// at any scale. Draw it centred on the dot.
class GlowSprite
{
public:
    // A blur radius of 4 becomes a Gaussian of sigma 4 * 0.57735 + 0.5.
    static constexpr double kBlurRadius = 4;
    static double blurSigma() { return kBlurRadius * 0.57735 + 0.5; }

    const QImage& image(Argb accent, double devicePixelRatio);
    // Side of the sprite in logical pixels, before it is rounded up to whole device pixels.
    static double logicalSide();
    // Where the sprite of a dot lies, in logical pixels: centred on the dot as nearly as the device
    // pixel grid allows, exactly the sprite's size in device pixels, so it is drawn one to one.
    static QRectF rectAround(const QRectF& dot, double devicePixelRatio);

private:
    QImage image_;
    Argb accent_ = 0;
    double devicePixelRatio_ = 0;
};

} // namespace pellora
