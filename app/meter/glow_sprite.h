#pragma once

#include "app/meter/argb.h"

#include <QImage>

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
    // Side of the sprite in logical pixels.
    static double logicalSide();

private:
    QImage image_;
    Argb accent_ = 0;
    double devicePixelRatio_ = 0;
};

} // namespace pellora
