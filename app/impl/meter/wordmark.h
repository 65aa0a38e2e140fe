#pragma once

#include <QString>

#include <algorithm>

namespace pellora {

inline const QString kWordmarkFirst = QStringLiteral("QUOR");
inline const QString kWordmarkSecond = QStringLiteral("VELT");

// Rate at which a wordmark half is full: 10 MiB/s.
inline constexpr double kWordmarkFullScale = 10485760.0;

// How full a wordmark half is at a rate, in [0, 1].
inline double wordmarkFill(double bytesPerSecond)
{
    return std::clamp(bytesPerSecond / kWordmarkFullScale, 0.0, 1.0);
}

} // namespace pellora
