#pragma once

#include <string>
#include <vector>

namespace pellora::graph {

// What a graph's values count: bytes ("MB") or bytes a second ("MB/s").
enum class Measure {
    Amount,
    Rate,
};

// The smallest round maximum that is at least value: 1, 2 or 5 times a power of ten below 1024,
// times a power of 1024 (1 B, 2 B, 5 B, 10 B ... 500 B, 1 KB, 2 KB ... 500 KB, 1 MB ...). Past
// 500 TB the decades go on in TB. Zero, negative and non-finite values get the floor, 1 B.
double roundMaximum(double value);

// The unit of a power of 1024 (0 to 4): "B", "KB", "MB", "GB", "TB", with "/s" for a rate.
std::string unitText(int power, Measure measure);

// A value axis's maximum that follows the visible peak of the data.
//
// It rises at once to the round maximum that covers the peak. It falls only once the peak has
// stayed at or below 40 % of the maximum for quietUpdates consecutive updates, and then to the
// round maximum of the highest peak seen in those updates. Every round maximum's next lower one is
// at least 40 % of it, so a fall always goes down at least one step. A peak that hovers around a
// round value raises the maximum once, to the next one up, and then keeps it: it would have to stay
// below 40 % of that for the maximum to fall.
class AutoScale final
{
public:
    static constexpr int kDefaultQuietUpdates = 5;

    explicit AutoScale(int quietUpdates = kDefaultQuietUpdates);

    // One update with the peak of the data now visible (non-finite or negative counts as 0); true
    // when the maximum changed.
    bool follow(double peak);
    double maximum() const { return maximum_; }

private:
    int quietUpdates_;
    double maximum_;
    int quietCount_ = 0;
    double quietPeak_ = 0.0;
};

enum class Mapping {
    Linear,
    // log(1 + value) over log(1 + maximum): 0 and the maximum keep their ends, and every byte
    // counts, so no floor is needed below the first power.
    Logarithmic,
};

// Where value sits on an axis from 0 to maximum: 0 at the axis, 1 at the maximum, clamped.
double axisPosition(double value, double maximum, Mapping mapping);

struct AxisTick
{
    double value = 0.0;
    double position = 0.0; // as axisPosition gives it
    std::string label;     // "0", "512 KB", "1.5 MB/s": "." decimal, no grouping, whatever the locale
    bool operator==(const AxisTick&) const = default;
};

// Ticks from 0 up to a round maximum (from roundMaximum or AutoScale), at most maxTicks of them
// (at least 2: 0 and the maximum), in rising order.
//
// Linear: evenly spaced, labelled in the maximum's unit; a maximum of 2 MB gives 0, 1 MB, 2 MB,
// or 0, 0.5 MB, 1 MB, 1.5 MB, 2 MB where five fit. Logarithmic: 0, the maximum, then the powers of
// 1024 (1 KB, 1 MB ...) and then the decades within them (10 KB, 100 KB ...) below the maximum, each
// kept only where it is at least 0.99 / (maxTicks - 1) of the axis away from those already kept.
std::vector<AxisTick> axisTicks(double maximum, Mapping mapping, Measure measure, int maxTicks);

} // namespace pellora::graph
