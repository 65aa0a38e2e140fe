/*
 * Renders the soft glow behind a dot and works out where it goes. image() draws the dot as a
 * coverage mask, blurs it along one axis and then the other, and tints it with the accent;
 * rectAround() gives the place to draw it. Both take their side from sideInDevicePixels(), which
 * is what lets the sprite land on the device grid without being resampled.
 */
#include "app/impl/meter/glow_sprite.h"

#include "app/core/meter/meter_colours.h"
#include "app/core/meter/panel_layout.h"

#include <QColor>
#include <QPainter>

#include <cmath>
#include <vector>

namespace pellora {
namespace {

std::vector<float> gaussianKernel(double sigma)
{
    // Three sigmas each way, where the weight has dropped to about 1% of the peak. At ratio 1
    // sigma is 2.8094, so the radius is ceil(8.43) = 9 and the kernel has 19 entries.
    const int radius = static_cast<int>(std::ceil(sigma * 3));
    std::vector<float> kernel(static_cast<std::size_t>(radius * 2 + 1));
    double sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        const double weight = std::exp(-(i * i) / (2 * sigma * sigma));
        kernel[static_cast<std::size_t>(i + radius)] = static_cast<float>(weight);
        sum += weight;
    }
    // The weights must add up to 1, or each pass would brighten or dim the glow.
    for (float& weight : kernel)
        weight = static_cast<float>(weight / sum);
    return kernel;
}

// Blurs a square coverage map along one axis.
std::vector<float> blurPass(const std::vector<float>& source, int side, const std::vector<float>& kernel,
                            bool horizontal)
{
    const int radius = static_cast<int>(kernel.size() / 2);
    std::vector<float> result(source.size(), 0.0f);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            float sum = 0;
            for (int k = -radius; k <= radius; ++k) {
                const int sx = horizontal ? x + k : x;
                const int sy = horizontal ? y : y + k;
                // Samples beyond the square count as zero coverage, and the remaining weights are
                // not scaled up to make up for them.
                if (sx >= 0 && sx < side && sy >= 0 && sy < side)
                    sum += source[static_cast<std::size_t>(sy * side + sx)] *
                           kernel[static_cast<std::size_t>(k + radius)];
            }
            result[static_cast<std::size_t>(y * side + x)] = sum;
        }
    }
    return result;
}

int sideInDevicePixels(double devicePixelRatio)
{
    return static_cast<int>(std::ceil(GlowSprite::logicalSide() * devicePixelRatio));
}

} // namespace

double GlowSprite::logicalSide()
{
    // The margin on each side holds the kernel's reach, 9 logical pixels, so the blur fades out
    // inside the sprite.
    return panel_metrics::kDotDiameter + 2 * std::ceil(blurSigma() * 3);
}

QRectF GlowSprite::rectAround(const QRectF& dot, double devicePixelRatio)
{
    const double side = sideInDevicePixels(devicePixelRatio);
    // Rounded in device pixels, then divided back. With a centre at 20, ratio 1.5 and a side of
    // 39, 30 - 19.5 = 10.5 rounds to 11, which is 7.33 logical.
    const double left = std::round(dot.center().x() * devicePixelRatio - side / 2);
    const double top = std::round(dot.center().y() * devicePixelRatio - side / 2);
    return {left / devicePixelRatio, top / devicePixelRatio, side / devicePixelRatio,
            side / devicePixelRatio};
}

const QImage& GlowSprite::image(Argb accent, double devicePixelRatio)
{
    // Only the latest accent and ratio are kept, so a call with others renders again and
    // overwrites the image that earlier references point to.
    if (!image_.isNull() && accent_ == accent && devicePixelRatio_ == devicePixelRatio)
        return image_;

    const int side = sideInDevicePixels(devicePixelRatio);
    QImage coverage(side, side, QImage::Format_Alpha8);
    coverage.fill(0);
    {
        QPainter painter(&coverage);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        const double diameter = panel_metrics::kDotDiameter * devicePixelRatio;
        painter.drawEllipse(QRectF((side - diameter) / 2, (side - diameter) / 2, diameter, diameter));
    }
    std::vector<float> alpha(static_cast<std::size_t>(side * side));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            alpha[static_cast<std::size_t>(y * side + x)] = coverage.constScanLine(y)[x] / 255.0f;

    const auto kernel = gaussianKernel(blurSigma() * devicePixelRatio);
    // A Gaussian is separable, so two passes of 19 samples per pixel equal one of 361 at ratio 1.
    alpha = blurPass(blurPass(alpha, side, kernel, true), side, kernel, false);

    const QColor colour = QColor::fromRgba(accent);
    const float glowAlpha = alphaOf(withOpacity(accent, kGlowOpacity)) / 255.0f;
    image_ = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
        for (int x = 0; x < side; ++x) {
            const float a = alpha[static_cast<std::size_t>(y * side + x)] * glowAlpha;
            line[x] = qPremultiply(qRgba(colour.red(), colour.green(), colour.blue(), qRound(a * 255)));
        }
    }
    // Set once the pixels are written, it makes the painter draw the image at side / ratio logical
    // pixels.
    image_.setDevicePixelRatio(devicePixelRatio);
    accent_ = accent;
    devicePixelRatio_ = devicePixelRatio;
    return image_;
}

} // namespace pellora
