#pragma once

#include <array>
#include <cstddef>

namespace pellora {

// The meter's two readouts, in the order they stand on the panel.
enum class Readout { Download, Upload };

inline constexpr std::array kReadouts{Readout::Download, Readout::Upload};

// One T for each readout, indexed by the readout.
template <typename T> struct PerReadout
{
    std::array<T, kReadouts.size()> items{};

    T& operator[](Readout readout) { return items[static_cast<std::size_t>(readout)]; }
    const T& operator[](Readout readout) const { return items[static_cast<std::size_t>(readout)]; }

    friend bool operator==(const PerReadout&, const PerReadout&) = default;
};

} // namespace pellora
