/*
 * Checks the arithmetic behind a graph's axis: rounding a peak up to a maximum, naming units,
 * letting the maximum follow a series of peaks, and placing values and ticks. Two tables of cases
 * drive the parameterised tests, while others loop over several maxima or compare whole lists of
 * labels. One test changes the process-wide default locale and sets it to the C locale before it
 * goes on.
 */
#include "app/core/graph/graph_scale.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

namespace pellora::graph {
namespace {

// Powers of two are exact in a double, so most results can be compared with EXPECT_EQ instead of a
// tolerance.
constexpr double K = 1024.0;
constexpr double M = K * K;
constexpr double G = K * M;
constexpr double T = K * G;

struct RoundCase
{
    double value;
    double maximum;
};

void PrintTo(const RoundCase& round, std::ostream* out)
{
    *out << round.value << " -> " << round.maximum;
}

class RoundMaximumCases : public ::testing::TestWithParam<RoundCase>
{
};

TEST_P(RoundMaximumCases, IsTheSmallestRoundValueAtOrAbove)
{
    EXPECT_EQ(roundMaximum(GetParam().value), GetParam().maximum) << GetParam().value;
}

// Maxima step through 1, 2, 5, 10 and so on up to 500 of a unit and then to 1 of the next, so 501
// gives 1024, not 1000. TB is the last unit: 600 TB goes to 1000 TB and 3000 TB to 5000 TB. Zero,
// negative numbers, NaN and infinity give the floor of 1.
INSTANTIATE_TEST_SUITE_P(AcrossPowers, RoundMaximumCases,
                         ::testing::Values(RoundCase{0, 1}, RoundCase{-5, 1}, RoundCase{std::nan(""), 1},
                                           RoundCase{std::numeric_limits<double>::infinity(), 1},
                                           RoundCase{0.3, 1}, RoundCase{1, 1}, RoundCase{1.01, 2},
                                           RoundCase{3, 5}, RoundCase{6, 10}, RoundCase{499, 500},
                                           RoundCase{501, K}, RoundCase{1023, K}, RoundCase{1024, K},
                                           RoundCase{1025, 2 * K}, RoundCase{2049, 5 * K},
                                           RoundCase{500 * K, 500 * K}, RoundCase{500 * K + 1, M},
                                           RoundCase{5 * M, 5 * M}, RoundCase{5 * M + 1, 10 * M},
                                           RoundCase{3 * G, 5 * G}, RoundCase{600 * G, T},
                                           RoundCase{600 * T, 1000 * T}, RoundCase{3000 * T, 5000 * T}));

TEST(UnitText, NamesEachPowerForAmountsAndRates)
{
    EXPECT_EQ(unitText(0, Measure::Amount), "B");
    EXPECT_EQ(unitText(2, Measure::Amount), "MB");
    EXPECT_EQ(unitText(4, Measure::Amount), "TB");
    EXPECT_EQ(unitText(1, Measure::Rate), "KB/s");
    EXPECT_EQ(unitText(3, Measure::Rate), "GB/s");
}

struct SeriesCase
{
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    std::vector<double> peaks;
    double settlesOn;
    int changes; // updates that moved the maximum
};

void PrintTo(const SeriesCase& series, std::ostream* out)
{
    *out << series.name;
}

std::vector<double> repeated(std::vector<double> pattern, int times)
{
    std::vector<double> series;
    for (int i = 0; i < times; ++i)
        series.insert(series.end(), pattern.begin(), pattern.end());
    return series;
}

std::vector<double> joined(std::initializer_list<std::vector<double>> parts)
{
    std::vector<double> series;
    for (const std::vector<double>& part : parts)
        series.insert(series.end(), part.begin(), part.end());
    return series;
}

class AutoScaleSeries : public ::testing::TestWithParam<SeriesCase>
{
};

TEST_P(AutoScaleSeries, SettlesOnTheExpectedMaximum)
{
    AutoScale scale; // falls after five quiet updates
    int changes = 0;
    // follow returns whether the maximum moved, so a series that ends in the right place after
    // needless jumps still fails.
    for (const double peak : GetParam().peaks)
        changes += scale.follow(peak) ? 1 : 0;
    EXPECT_EQ(scale.maximum(), GetParam().settlesOn);
    EXPECT_EQ(changes, GetParam().changes);
}

// A scale starts at 1. In FallsAfterASustainedDrop 3 MB sets 5 MB, and the fifth 0.1 MB, which is
// 102.4 KB, brings it down to 200 KB: two changes. FallsToTheHighestQuietPeak stops at 2 MB
// because 1.9 MB was among its five quiet updates. Hovering around 1 MB moves to 1 MB, then 2 MB,
// and stays there, since no more than two peaks in a row lie below 1 MB.
INSTANTIATE_TEST_SUITE_P(
    Series, AutoScaleSeries,
    ::testing::Values(
        SeriesCase{"RisesAtOnce", {3 * M}, 5 * M, 1},
        SeriesCase{"RisesAgainAtOnce", {3 * M, 0.2 * M, 3 * G}, 5 * G, 2},
        SeriesCase{"HoldsThroughABriefDip", joined({{3 * M}, repeated({0.1 * M}, 4)}), 5 * M, 1},
        SeriesCase{"HoldsThroughDipsBrokenByPeaks", repeated(joined({{3 * M}, repeated({0.1 * M}, 4)}), 6),
                   5 * M, 1},
        SeriesCase{"FallsAfterASustainedDrop", joined({{3 * M}, repeated({0.1 * M}, 5)}), 200 * K, 2},
        SeriesCase{
            "FallsToTheHighestQuietPeak", {4 * M, 0.1 * M, 1.9 * M, 0.1 * M, 0.1 * M, 0.1 * M}, 2 * M, 2},
        SeriesCase{"StaysOnceFallenWhilePeaksFillIt", joined({{4 * M}, repeated({1.5 * M}, 20)}), 2 * M, 2},
        SeriesCase{"HoversAroundOneMegabyteWithoutFlapping",
                   repeated({0.9 * M, 1.1 * M, 0.95 * M, 1.05 * M, 0.85 * M, 0.99 * M, 1.01 * M}, 10), 2 * M,
                   2},
        SeriesCase{"HoversJustBelowOneMegabyte", repeated({0.6 * M, 0.99 * M, 0.7 * M, M}, 10), M, 1},
        SeriesCase{"ZeroDataKeepsTheFloor", repeated({0.0}, 20), 1, 0},
        SeriesCase{
            "NoNumberCountsAsZero", {std::nan(""), -3.0, std::numeric_limits<double>::infinity()}, 1, 0},
        SeriesCase{"DropsToTheFloorWhenTrafficStops", joined({{3 * G}, repeated({0.0}, 5)}), 1, 2},
        SeriesCase{"HugeRates", repeated({3 * G, 2.5 * G, 4.9 * G}, 5), 5 * G, 1}),
    [](const ::testing::TestParamInfo<SeriesCase>& info) { return info.param.name; });

TEST(AutoScale, EveryFallGoesDownAtLeastOneRoundStep)
{
    // Multiplying by 1.001 pushes the value just past one step, and roundMaximum then gives the
    // next: 1 becomes 1.001, then 2.
    for (double round = 1.0; round <= T; round = roundMaximum(round * 1.001)) {
        AutoScale scale(2);
        scale.follow(round);
        ASSERT_EQ(scale.maximum(), round);
        // 0.4 lands on a lower step everywhere, even across the widest gap, from 5 down to 2: 0.4
        // of 5 is 2, while 0.45 would give 2.25 and round back to 5. The first such update must
        // hold, the second fall.
        scale.follow(0.4 * round);
        EXPECT_EQ(scale.maximum(), round);
        // At 1, the floor, there is no lower step to fall to.
        if (round > 1.0) {
            EXPECT_TRUE(scale.follow(0.4 * round)) << round;
            EXPECT_LT(scale.maximum(), round);
            EXPECT_EQ(scale.maximum(), roundMaximum(0.4 * round));
        }
    }
}

TEST(AxisPosition, LinearRunsFromZeroToTheMaximumAndClamps)
{
    EXPECT_EQ(axisPosition(0, 2 * M, Mapping::Linear), 0.0);
    EXPECT_EQ(axisPosition(M, 2 * M, Mapping::Linear), 0.5);
    EXPECT_EQ(axisPosition(2 * M, 2 * M, Mapping::Linear), 1.0);
    EXPECT_EQ(axisPosition(3 * M, 2 * M, Mapping::Linear), 1.0);
    EXPECT_EQ(axisPosition(-1, 2 * M, Mapping::Linear), 0.0);
    // A maximum of zero gives position 0, not the result of a division by zero.
    EXPECT_EQ(axisPosition(M, 0, Mapping::Linear), 0.0);
}

TEST(AxisPosition, LogarithmicRisesStrictlyBetweenSensibleEnds)
{
    for (const double maximum : {1.0, 5.0, 1000.0 * K, 5 * G}) {
        EXPECT_EQ(axisPosition(0, maximum, Mapping::Logarithmic), 0.0);
        EXPECT_DOUBLE_EQ(axisPosition(maximum, maximum, Mapping::Logarithmic), 1.0);
        EXPECT_EQ(axisPosition(2 * maximum, maximum, Mapping::Logarithmic), 1.0);
        EXPECT_EQ(axisPosition(std::nan(""), maximum, Mapping::Logarithmic), 0.0);
        double previous = 0.0;
        // Starts at a millionth of the maximum and grows by half each time, 35 values in all, so a
        // flat stretch near the foot shows as well as one near the top.
        for (double value = maximum / 1e6; value <= maximum; value *= 1.5) {
            const double position = axisPosition(value, maximum, Mapping::Logarithmic);
            EXPECT_GT(position, previous) << value << " of " << maximum;
            previous = position;
        }
    }
    // Each power of 1024 takes an equal share of a long axis.
    EXPECT_NEAR(axisPosition(K, G, Mapping::Logarithmic), 1.0 / 3, 0.01);
    EXPECT_NEAR(axisPosition(M, G, Mapping::Logarithmic), 2.0 / 3, 0.01);
}

std::vector<std::string> labelsOf(const std::vector<AxisTick>& ticks)
{
    std::vector<std::string> labels;
    for (const AxisTick& tick : ticks)
        labels.push_back(tick.label);
    return labels;
}

using Labels = std::vector<std::string>;

TEST(AxisTicks, LinearTicksAreEvenAndLabelledInTheMaximumsUnit)
{
    // German would write 0,5 for 0.5, so the expected labels prove that the default locale is not
    // used. Only EXPECT checks lie between here and the reset, so a failed one cannot skip it.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The last argument is the most ticks allowed, not a count to reach: 5 KB with five gives
    // steps of 2.5 KB and three ticks, as steps of 1 KB need six. Both ends stay even when it is
    // 0.
    EXPECT_EQ(labelsOf(axisTicks(2 * M, Mapping::Linear, Measure::Amount, 3)), (Labels{"0", "1 MB", "2 MB"}));
    EXPECT_EQ(labelsOf(axisTicks(2 * M, Mapping::Linear, Measure::Amount, 5)),
              (Labels{"0", "0.5 MB", "1 MB", "1.5 MB", "2 MB"}));
    EXPECT_EQ(labelsOf(axisTicks(M, Mapping::Linear, Measure::Rate, 4)), (Labels{"0", "0.5 MB/s", "1 MB/s"}));
    EXPECT_EQ(labelsOf(axisTicks(5 * K, Mapping::Linear, Measure::Rate, 6)),
              (Labels{"0", "1 KB/s", "2 KB/s", "3 KB/s", "4 KB/s", "5 KB/s"}));
    EXPECT_EQ(labelsOf(axisTicks(5 * K, Mapping::Linear, Measure::Rate, 5)),
              (Labels{"0", "2.5 KB/s", "5 KB/s"}));
    EXPECT_EQ(labelsOf(axisTicks(500 * K, Mapping::Linear, Measure::Amount, 6)),
              (Labels{"0", "100 KB", "200 KB", "300 KB", "400 KB", "500 KB"}));
    EXPECT_EQ(labelsOf(axisTicks(1000 * T, Mapping::Linear, Measure::Amount, 2)), (Labels{"0", "1000 TB"}));
    EXPECT_EQ(labelsOf(axisTicks(1, Mapping::Linear, Measure::Amount, 0)), (Labels{"0", "1 B"}));
    QLocale::setDefault(QLocale::c());

    const auto ticks = axisTicks(2 * M, Mapping::Linear, Measure::Amount, 5);
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_EQ(ticks[i].value, 0.5 * M * static_cast<double>(i));
        EXPECT_EQ(ticks[i].position, 0.25 * static_cast<double>(i));
    }
}

// Ticks closer together than an even share are left out. In the last check, with eight ticks
// allowed, that share is 1/7, about 0.14; 100 KB would sit only about 0.12 below 500 KB, so 10 KB
// is followed by the end.
TEST(AxisTicks, LogarithmicTicksPreferPowersOf1024AndKeepApart)
{
    EXPECT_EQ(labelsOf(axisTicks(G, Mapping::Logarithmic, Measure::Rate, 4)),
              (Labels{"0", "1 KB/s", "1 MB/s", "1 GB/s"}));
    for (const double maximum : {1.0, 10.0, 500 * K, 2 * M, 5 * G, 1000 * T}) {
        for (const int maxTicks : {2, 3, 5, 8}) {
            const auto ticks = axisTicks(maximum, Mapping::Logarithmic, Measure::Amount, maxTicks);
            ASSERT_GE(ticks.size(), 2u);
            EXPECT_LE(ticks.size(), static_cast<std::size_t>(maxTicks));
            EXPECT_EQ(ticks.front().value, 0.0);
            EXPECT_EQ(ticks.back().value, maximum);
            EXPECT_EQ(ticks.back().position, 1.0);
            // The least gap is the even share, 1 / (maxTicks - 1), less one percent for rounding:
            // 0.2475 when five ticks are allowed.
            for (std::size_t i = 1; i < ticks.size(); ++i)
                EXPECT_GE(ticks[i].position - ticks[i - 1].position, 0.99 / (maxTicks - 1))
                    << ticks[i].label << " after " << ticks[i - 1].label;
        }
    }
    // Decades fill in where a short axis leaves room.
    EXPECT_EQ(labelsOf(axisTicks(500 * K, Mapping::Logarithmic, Measure::Amount, 8)),
              (Labels{"0", "10 B", "100 B", "1 KB", "10 KB", "500 KB"}));
}

} // namespace
} // namespace pellora::graph
