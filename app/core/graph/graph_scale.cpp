/*
 * Chooses round maxima for a value axis, follows a moving peak with them, and places and labels
 * the ticks, all in bytes scaled by powers of 1024. AutoScale puts each peak through roundMaximum,
 * and axisTicks hands a maximum to the linear or the logarithmic tick builder. Both builders label
 * through labelFor, and the logarithmic one spaces its ticks with axisPosition, so they line up
 * with values placed by the same function. The only lasting state is in AutoScale, whose quiet
 * count and quiet peak are reset together.
 */
#include "app/core/graph/graph_scale.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace pellora::graph {
namespace {

constexpr double kKibi = 1024.0;
constexpr int kLargestPower = 4;
constexpr double kFloor = 1.0;
// The share of the maximum that the peak must stay at or below for the maximum to fall.
constexpr double kFallShare = 0.4;

double powerOf1024(int power)
{
    double result = 1.0;
    for (int i = 0; i < power; ++i)
        result *= kKibi;
    return result;
}

// The largest power of 1024 (up to TB) that value reaches.
int powerFor(double value)
{
    // 1536 reaches 1024 but not 1024 squared, so it gives 1. The cap at kLargestPower keeps the
    // result a valid index for unitText.
    int power = 0;
    while (power < kLargestPower && value >= powerOf1024(power + 1))
        ++power;
    return power;
}

// The largest power of ten at or below value, for value >= 1.
double decadeOf(double value)
{
    // The products stay exact for the usual range, which lets linearTicks compare a quotient with
    // 2.0 exactly: 200 gives a decade of 100. An infinite value would loop forever, so callers
    // pass finite ones.
    double decade = 1.0;
    while (decade * 10.0 <= value)
        decade *= 10.0;
    return decade;
}

bool isData(double value)
{
    return std::isfinite(value) && value > 0.0;
}

// value in the unit of power: up to two decimals, trailing zeros dropped, "." and no grouping.
std::string labelFor(double value, int power, Measure measure)
{
    if (value == 0.0)
        return "0";
    std::array<char, 64> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                            value / powerOf1024(power), std::chars_format::fixed, 2);
    std::string number = error == std::errc() ? std::string(buffer.data(), end) : std::string("0");
    // The point stops the trimming, so "500.00" becomes "500." and then "500" without losing the
    // zeros of the whole number.
    number.erase(number.find_last_not_of('0') + 1);
    if (number.back() == '.')
        number.pop_back();
    return number + " " + unitText(power, measure);
}

std::vector<AxisTick> linearTicks(double maximum, Measure measure, int maxTicks)
{
    const int power = powerFor(maximum);
    const double scaled = maximum / powerOf1024(power);
    // A maximum that starts with 2 divides evenly into quarters (2 gives 0.5, 1, 1.5), while 1 and
    // 5 divide into fifths (5 gives 1, 2, 3, 4).
    const bool twos = scaled / decadeOf(scaled) == 2.0;
    const std::array<int, 3> intervalChoices = twos ? std::array{4, 2, 1} : std::array{5, 2, 1};
    // Intervals are one fewer than ticks, hence the strict comparison: with maxTicks 4 a choice of
    // 4 fails and 2 is taken, giving three ticks. The 1 matches whenever maxTicks is at least 2,
    // which axisTicks ensures, so the dereference has an element.
    const int intervals = *std::find_if(intervalChoices.begin(), intervalChoices.end(),
                                        [maxTicks](int choice) { return choice < maxTicks; });
    std::vector<AxisTick> ticks;
    for (int i = 0; i <= intervals; ++i) {
        const double value = maximum * i / intervals;
        ticks.push_back({value, static_cast<double>(i) / intervals, labelFor(value, power, measure)});
    }
    return ticks;
}

std::vector<AxisTick> logarithmicTicks(double maximum, Measure measure, int maxTicks)
{
    std::vector<double> powers;
    std::vector<double> decades;
    for (int power = 0; power <= kLargestPower; ++power) {
        const double unit = powerOf1024(power);
        if (unit < maximum)
            powers.push_back(unit);
        // Decades stop short of 1000 of a unit because the next unit takes over there; the last
        // unit has no successor, so its decades run on up to the maximum.
        for (double decade = 10.0; (power == kLargestPower || decade < 1000.0) && decade * unit < maximum;
             decade *= 10.0)
            decades.push_back(decade * unit);
    }
    std::vector<double> kept{0.0, maximum};
    // The slack lets in powers of 1024 that would share the axis evenly but for the 1 in log1p; it
    // still leaves room for no more than maxTicks below a hundred of them.
    const double gap = 0.99 / (maxTicks - 1);
    // Goes from the largest candidate down and tests against all that is kept so far, including
    // what this call has just added, so an earlier choice is never displaced by a later one.
    const auto keepSpaced = [&](const std::vector<double>& candidates) {
        for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
            const double position = axisPosition(*it, maximum, Mapping::Logarithmic);
            if (std::all_of(kept.begin(), kept.end(), [&](double other) {
                    return std::abs(axisPosition(other, maximum, Mapping::Logarithmic) - position) >= gap;
                }))
                kept.push_back(*it);
        }
    };
    // Powers go first so that they win over decades nearby. With a maximum of 1 MB and maxTicks 3
    // the gap is 0.495: 1 KB sits at about 0.50 and stays, while 1 B at 0.05 is too near 0.
    keepSpaced(powers);
    keepSpaced(decades);
    std::sort(kept.begin(), kept.end());
    std::vector<AxisTick> ticks;
    for (double value : kept)
        ticks.push_back({value, axisPosition(value, maximum, Mapping::Logarithmic),
                         labelFor(value, powerFor(value), measure)});
    return ticks;
}

} // namespace

double roundMaximum(double value)
{
    if (!isData(value) || value <= kFloor)
        return kFloor;
    const int power = powerFor(value);
    const double unit = powerOf1024(power);
    const double scaled = value / unit;
    // 3 MB has scaled 3, so 1 and 2 are passed over and 5 MB is returned. A value that is already
    // round comes back unchanged.
    for (double decade = 1.0;; decade *= 10.0) {
        for (const double mantissa : {1.0, 2.0, 5.0}) {
            const double candidate = mantissa * decade;
            if (candidate < scaled)
                continue;
            // 1000 of a unit is past 500 of it: the next round value is 1 of the next unit.
            if (power < kLargestPower && candidate >= 1000.0)
                return unit * kKibi;
            return candidate * unit;
        }
    }
}

std::string unitText(int power, Measure measure)
{
    static constexpr std::array<const char*, kLargestPower + 1> kUnits{"B", "KB", "MB", "GB", "TB"};
    // A power outside the range takes the nearest end's unit. A larger kLargestPower needs another
    // entry in kUnits.
    const std::string unit = kUnits[static_cast<std::size_t>(std::clamp(power, 0, kLargestPower))];
    return measure == Measure::Rate ? unit + "/s" : unit;
}

AutoScale::AutoScale(int quietUpdates) : quietUpdates_(std::max(1, quietUpdates)), maximum_(kFloor) {}

bool AutoScale::follow(double peak)
{
    if (!isData(peak))
        peak = 0.0;
    const double covering = roundMaximum(peak);
    // At a maximum of 10 MB a peak of 4.5 MB is above the 4 MB threshold, so it restarts the wait
    // although its own round maximum is only 5 MB.
    if (covering > maximum_ || peak > kFallShare * maximum_) {
        quietCount_ = 0;
        quietPeak_ = 0.0;
        const bool rises = covering > maximum_;
        // In that case covering is the smaller of the two, and std::max keeps the maximum from
        // falling early.
        maximum_ = std::max(maximum_, covering);
        return rises;
    }
    quietPeak_ = std::max(quietPeak_, peak);
    if (++quietCount_ < quietUpdates_)
        return false;
    const double before = maximum_;
    // Uses the highest peak of the whole wait and not the latest one: from 10 MB, quiet peaks of
    // up to 1.5 MB lead to 2 MB. At the floor the result is the floor again, so follow reports no
    // change.
    maximum_ = roundMaximum(quietPeak_);
    quietCount_ = 0;
    quietPeak_ = 0.0;
    return maximum_ != before;
}

double axisPosition(double value, double maximum, Mapping mapping)
{
    // Written as a negated comparison so that NaN also lands at 0.
    if (!(value > 0.0) || !isData(maximum))
        return 0.0;
    const double position =
        mapping == Mapping::Linear ? value / maximum : std::log1p(value) / std::log1p(maximum);
    return std::min(position, 1.0);
}

std::vector<AxisTick> axisTicks(double maximum, Mapping mapping, Measure measure, int maxTicks)
{
    if (!isData(maximum))
        maximum = kFloor;
    // logarithmicTicks divides by maxTicks - 1, so a value of 1 must not reach it.
    maxTicks = std::max(2, maxTicks);
    return mapping == Mapping::Linear ? linearTicks(maximum, measure, maxTicks)
                                      : logarithmicTicks(maximum, measure, maxTicks);
}

} // namespace pellora::graph
