#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <gmock/gmock.h>

#include <charconv>
#include <ostream>
#include <string>

namespace pellora::testing {

// The shortest text that reads back as exactly value.
inline std::string coordinateText(double value)
{
    std::string text(32, '\0');
    text.resize(std::to_chars(text.data(), text.data() + text.size(), value).ptr - text.data());
    return text;
}

} // namespace pellora::testing

// Failure messages show Qt's geometry by its coordinates (found by argument-dependent lookup).
inline void PrintTo(const QPointF& point, std::ostream* out)
{
    using pellora::testing::coordinateText;
    *out << "(" << coordinateText(point.x()) << ", " << coordinateText(point.y()) << ")";
}

inline void PrintTo(const QSizeF& size, std::ostream* out)
{
    using pellora::testing::coordinateText;
    *out << coordinateText(size.width()) << " x " << coordinateText(size.height());
}

inline void PrintTo(const QRectF& rect, std::ostream* out)
{
    PrintTo(rect.size(), out);
    *out << " at ";
    PrintTo(rect.topLeft(), out);
}

namespace pellora::testing {

// Qt's own == on its geometry allows a relative error of about 1e-12; these compare every
// coordinate exactly, so that the order of floating-point operations stays visible.
inline bool sameCoordinates(QPointF a, QPointF b)
{
    return a.x() == b.x() && a.y() == b.y();
}

inline bool sameCoordinates(QSizeF a, QSizeF b)
{
    return a.width() == b.width() && a.height() == b.height();
}

inline bool sameCoordinates(const QRectF& a, const QRectF& b)
{
    return sameCoordinates(a.topLeft(), b.topLeft()) && sameCoordinates(a.size(), b.size());
}

MATCHER_P(Exactly, expected, "is exactly " + ::testing::PrintToString(expected))
{
    return sameCoordinates(arg, expected);
}

} // namespace pellora::testing
