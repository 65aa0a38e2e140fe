#pragma once

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>

namespace pellora::testing {

// top composed over bottom (source-over), both straight-alpha 0xAARRGGBB.
inline QColor over(std::uint32_t top, std::uint32_t bottom)
{
    const QColor t = QColor::fromRgba(top);
    const QColor b = QColor::fromRgba(bottom);
    const double ta = t.alphaF();
    const double ba = b.alphaF() * (1 - ta);
    const double a = ta + ba;
    if (a == 0)
        return QColor(0, 0, 0, 0);
    auto channel = [&](double tc, double bc) {
        return static_cast<int>(std::lround((tc * ta + bc * ba) / a * 255));
    };
    return QColor(channel(t.redF(), b.redF()), channel(t.greenF(), b.greenF()), channel(t.blueF(), b.blueF()),
                  static_cast<int>(std::lround(a * 255)));
}

// Whether two colours agree within tolerance on every channel. Channels of a nearly transparent pixel
// carry little precision, so only its alpha is compared.
inline bool nearColour(const QColor& actual, const QColor& expected, int tolerance = 2)
{
    const auto close = [tolerance](int a, int b) { return std::abs(a - b) <= tolerance; };
    if (!close(actual.alpha(), expected.alpha()))
        return false;
    if (expected.alpha() < 16)
        return true;
    return close(actual.red(), expected.red()) && close(actual.green(), expected.green()) &&
           close(actual.blue(), expected.blue());
}

// The pixel at a logical position of an image rendered at its device pixel ratio.
inline QColor pixelAt(const QImage& image, double x, double y)
{
    const double ratio = image.devicePixelRatio();
    return image.pixelColor(static_cast<int>(std::floor(x * ratio)), static_cast<int>(std::floor(y * ratio)));
}

} // namespace pellora::testing

inline std::ostream& operator<<(std::ostream& out, const QColor& colour)
{
    return out << colour.name(QColor::HexArgb).toStdString();
}
