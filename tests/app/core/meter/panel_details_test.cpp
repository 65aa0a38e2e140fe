/*
 * Checks the panel's one-line description and the running totals that feed such a line. The text
 * is built from the counted names and the growth since start, followed by today's totals and the
 * cycle's standing when they are given. SessionTotals turns successive raw counter samples into
 * that growth, which must survive counters that fall or span the whole 64-bit range.
 */
#include "app/core/meter/panel_details.h"
#include "app/core/sampling/session_totals.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace pellora {
namespace {

struct DetailsCase
{
    const char* name;
    // No value means the source gives one total without names, shown as "all adapters". An empty
    // list is a different case, shown as "no interface".
    std::optional<std::vector<std::string>> counted;
    CounterSample sinceStart;
    const char* text;
};

// The plain tests of the same suite name do not use this fixture; the parameterized ones are
// registered under the Cases prefix.
class PanelDetails : public ::testing::TestWithParam<DetailsCase>
{
};

TEST_P(PanelDetails, NamesWhatIsCountedAndTheTotalsSinceStart)
{
    EXPECT_EQ(panelDetails(GetParam().counted, GetParam().sinceStart), GetParam().text);
}

// Units are steps of 1024, though they are labelled KB, MB and GB.
constexpr std::int64_t kGiB = 1073741824;
constexpr std::int64_t kMiB = 1048576;

TEST(PanelDetails, AddTodayWhileTheHistoryIsKept)
{
    // 1536 bytes are 1.5 KB, while 1023 stay in bytes because the unit changes at 1024 exactly.
    EXPECT_EQ(
        panelDetails(std::vector<std::string>{"eth0"}, {1536, 1023}, CounterSample{3 * kGiB, 200 * kMiB}),
        "Counting eth0 \u2014 since start \u2193 1.5 KB \u2191 1023.0 B \u2014 today \u2193 3.0 GB \u2191 "
        "200.0 MB");
}

TEST(PanelDetails, AddTheCycleAgainstTheLimitWhenOneIsSet)
{
    EXPECT_EQ(
        panelDetails(std::vector<std::string>{"eth0"}, {1536, 1023}, CounterSample{3 * kGiB, 200 * kMiB},
                     LimitStanding{41 * kGiB + kGiB / 5, 50 * kGiB}),
        "Counting eth0 \u2014 since start \u2193 1.5 KB \u2191 1023.0 B \u2014 today \u2193 3.0 GB \u2191 "
        "200.0 MB \u2014 this cycle 41.2 GB of 50.0 GB");
}

// The unit is picked before rounding, so one byte under a MiB reads 1024.0 KB. GB is the largest
// unit, so 5 TiB reads 5120.0 GB. A name such as "%2" must come through as it is, not be taken for
// a slot in the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, PanelDetails,
    ::testing::Values(DetailsCase{"TwoInterfaces",
                                  std::vector<std::string>{"eth0", "wlan0"},
                                  {kGiB + kGiB / 5, 80 * kMiB + 2 * kMiB / 5},
                                  "Counting eth0, wlan0 \u2014 since start \u2193 1.2 GB \u2191 80.4 MB"},
                      DetailsCase{"OneTotal",
                                  std::nullopt,
                                  {1536, 1023},
                                  "Counting all adapters \u2014 since start \u2193 1.5 KB \u2191 1023.0 B"},
                      DetailsCase{"NothingYet",
                                  std::vector<std::string>{"eth0"},
                                  {0, 0},
                                  "Counting eth0 \u2014 since start \u2193 0.0 B \u2191 0.0 B"},
                      DetailsCase{"NoInterfacePresent",
                                  std::vector<std::string>{},
                                  {kMiB, kMiB - 1},
                                  "Counting no interface \u2014 since start \u2193 1.0 MB \u2191 1024.0 KB"},
                      DetailsCase{"NameLikeAPlaceholder",
                                  std::vector<std::string>{"%2"},
                                  {0, 0},
                                  "Counting %2 \u2014 since start \u2193 0.0 B \u2191 0.0 B"},
                      DetailsCase{"Terabytes",
                                  std::vector<std::string>{"wg0"},
                                  {5 * 1024 * kGiB, 0},
                                  "Counting wg0 \u2014 since start \u2193 5120.0 GB \u2191 0.0 B"}),
    [](const ::testing::TestParamInfo<DetailsCase>& info) { return std::string(info.param.name); });

TEST(SessionTotals, AddUpWhatTheCountersGrewSinceTheFirstSample)
{
    SessionTotals totals;
    EXPECT_EQ(totals.sinceStart(), (CounterSample{0, 0}));
    // The first sample is a baseline: whatever was counted before it is not growth since start.
    totals.add({1000, 500});
    EXPECT_EQ(totals.sinceStart(), (CounterSample{0, 0}));
    totals.add({1600, 700});
    totals.add({2000, 700});
    EXPECT_EQ(totals.sinceStart(), (CounterSample{1000, 200}));
}

TEST(SessionTotals, AFallingCounterAddsNothingAndCountsOnFromThere)
{
    SessionTotals totals;
    totals.add({5000, 5000});
    totals.add({6000, 5500});
    // The fall from 6000 to 100 adds nothing but moves the baseline to 100, so the next sample
    // adds 300 and not a negative amount.
    totals.add({100, 200});
    totals.add({400, 250});
    EXPECT_EQ(totals.sinceStart(), (CounterSample{1000 + 300, 500 + 50}));
}

TEST(SessionTotals, HostileTotalsStopAtTheLargestSum)
{
    // A source may report any 64-bit totals; growth across the whole range, twice over, must not
    // overflow (the sanitized build would report it) but saturate.
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    SessionTotals totals;
    totals.add({kMin, 0});
    // This growth is 2^64 - 1, about twice what the signed result can hold.
    totals.add({kMax, 10});
    EXPECT_EQ(totals.sinceStart(), (CounterSample{kMax, 10}));
    totals.add({kMin, 0});
    // Sent already stands at 10, so adding kMax would pass the limit here too.
    totals.add({kMax, kMax});
    EXPECT_EQ(totals.sinceStart(), (CounterSample{kMax, kMax}));
}

} // namespace
} // namespace pellora
