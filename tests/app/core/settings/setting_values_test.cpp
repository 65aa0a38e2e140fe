/*
 * Tests how stored values, which may be typed or plain text, become settings. Small parsers for
 * booleans, coordinates and interface choices answer std::nullopt for a value they refuse, and
 * parseSettings, which gets its values through a lookup function, replaces a refused value with
 * its default without disturbing unrelated ones. Further tests cover the billing values, the alert
 * record, and adding or removing an interface name.
 */
#include "app/core/settings/setting_values.h"

#include <QMap>
#include <QStringList>
#include <gtest/gtest.h>

namespace pellora {
namespace {

struct BoolCase
{
    QVariant stored;
    // std::nullopt means refused, which is not the same as a stored false; the caller chooses what
    // to fall back to.
    std::optional<bool> expected;
};

class ParseBool : public ::testing::TestWithParam<BoolCase>
{
};

TEST_P(ParseBool, TakesOnlyTrueAndFalse)
{
    EXPECT_EQ(parseBool(GetParam().stored), GetParam().expected)
        << GetParam().stored.toString().toStdString();
}

// Typed booleans and the words true and false pass. The other common spellings "yes" and "1" are
// refused instead of being converted the way QVariant::toBool would do it.
INSTANTIATE_TEST_SUITE_P(Cases, ParseBool,
                         ::testing::Values(BoolCase{QVariant(true), true}, BoolCase{QVariant(false), false},
                                           BoolCase{QStringLiteral("true"), true},
                                           BoolCase{QStringLiteral("false"), false},
                                           BoolCase{QStringLiteral("yes"), std::nullopt},
                                           BoolCase{QStringLiteral("1"), std::nullopt},
                                           BoolCase{QStringLiteral(""), std::nullopt},
                                           BoolCase{QVariant(), std::nullopt},
                                           BoolCase{QStringList{"true", "false"}, std::nullopt}));

struct CoordinateCase
{
    QVariant stored;
    std::optional<double> expected;
};

class ParseCoordinate : public ::testing::TestWithParam<CoordinateCase>
{
};

TEST_P(ParseCoordinate, TakesWholeNumbersInTheSixteenBitRange)
{
    EXPECT_EQ(parseCoordinate(GetParam().stored), GetParam().expected)
        << GetParam().stored.toString().toStdString();
}

// The upper edge lies between 32767, which is taken, and 32768, which is not. A fraction such as
// 12.5 is refused and not rounded, although the result type is double.
INSTANTIATE_TEST_SUITE_P(Cases, ParseCoordinate,
                         ::testing::Values(CoordinateCase{QStringLiteral("0"), 0},
                                           CoordinateCase{QVariant(640), 640},
                                           CoordinateCase{QStringLiteral("-1280"), -1280},
                                           CoordinateCase{QStringLiteral("32767"), 32767},
                                           CoordinateCase{QStringLiteral("-32767"), -32767},
                                           CoordinateCase{QStringLiteral("32768"), std::nullopt},
                                           CoordinateCase{QStringLiteral("-40000"), std::nullopt},
                                           CoordinateCase{QStringLiteral("12.5"), std::nullopt},
                                           CoordinateCase{QStringLiteral("left"), std::nullopt},
                                           CoordinateCase{QStringLiteral(""), std::nullopt},
                                           CoordinateCase{QVariant(), std::nullopt},
                                           CoordinateCase{QStringList{"1", "2"}, std::nullopt}));

struct InterfacesCase
{
    const char* name;
    QVariant stored;
    // Two kinds of emptiness must stay apart: an InterfaceChoice without names is the automatic
    // rule, a valid answer, while std::nullopt means the stored value was refused.
    std::optional<InterfaceChoice> expected;
};

class ParseInterfaces : public ::testing::TestWithParam<InterfacesCase>
{
};

TEST_P(ParseInterfaces, ReadsTheRuleOrASetOfNames)
{
    EXPECT_EQ(parseInterfaces(GetParam().stored), GetParam().expected);
}

using Names = std::vector<std::string>;

// Names are checked after percent-decoding: a%2Fb turns into a/b and is refused for its slash,
// a%20b for its space, but a%2Cb gives a name with a comma. %FF yields a byte that is not valid
// UTF-8, so names are kept as raw bytes in std::string. One bad name refuses the whole list, as
// EmptyName shows, and a repeated name keeps its first place.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseInterfaces,
    ::testing::Values(
        InterfacesCase{"Absent", QVariant(), InterfaceChoice{}},
        InterfacesCase{"Empty", QStringLiteral(""), InterfaceChoice{}},
        InterfacesCase{"OneName", QStringLiteral("eth0"), InterfaceChoice{Names{"eth0"}}},
        InterfacesCase{"List", QStringList{"wlan0", "eth0"}, InterfaceChoice{Names{"wlan0", "eth0"}}},
        InterfacesCase{"Duplicates", QStringList{"eth0", "wg0", "eth0"},
                       InterfaceChoice{Names{"eth0", "wg0"}}},
        InterfacesCase{"Unicode", QStringLiteral("veth\u00e9"), InterfaceChoice{Names{"veth\u00e9"}}},
        InterfacesCase{"EmptyName", QStringList{"eth0", ""}, std::nullopt},
        InterfacesCase{"Space", QStringLiteral("eth 0"), std::nullopt},
        // The kernel takes control characters in a name; percent-encoded is how they are stored.
        InterfacesCase{"Control", QStringLiteral("eth\u00010"),
                       InterfaceChoice{Names{"eth\x01"
                                             "0"}}},
        InterfacesCase{"PercentEncoded", QStringList{"a%2Cb", "bad%FF"},
                       InterfaceChoice{Names{"a,b", "bad\xff"}}},
        InterfacesCase{"Slash", QStringLiteral("a%2Fb"), std::nullopt},
        InterfacesCase{"EncodedSpace", QStringLiteral("a%20b"), std::nullopt},
        InterfacesCase{"Number", QVariant(3), std::nullopt}),
    [](const ::testing::TestParamInfo<InterfacesCase>& info) { return std::string(info.param.name); });

TEST(StoredInterfaces, ParsesBackToTheSameChoice)
{
    // The three choices stand for the automatic rule, a single name and several names, which
    // parseInterfaces accepts as an absent or empty value, a string and a list.
    for (const InterfaceChoice& choice :
         {InterfaceChoice{}, InterfaceChoice{Names{"eth0"}}, InterfaceChoice{Names{"eth0", "wlan0", "wg0"}}})
        EXPECT_EQ(parseInterfaces(storedInterfaces(choice)), choice);
}

// Every key holds a good value but the one named: that one alone falls back to its default.
struct BadValueCase
{
    const char* key;
    QVariant value;
    PelloraSettings expected;
};

// Must stay in step with kGoodSettings, which is the result expected from parsing exactly these
// values. Keys left out here, such as those for billing, come back from the map as an invalid
// QVariant.
const QMap<QString, QVariant> kGood{{setting_keys::kRememberPosition, QStringLiteral("true")},
                                    {setting_keys::kLastX, QStringLiteral("100")},
                                    {setting_keys::kLastY, QStringLiteral("-200")},
                                    {setting_keys::kCountedInterfaces, QStringList{"eth0", "wlan0"}},
                                    {setting_keys::kKeepHistory, QStringLiteral("true")}};
// Filled by position, so the order has to follow the fields of PelloraSettings: rememberPosition,
// lastPosition, interfaces, keepHistory. Two neighbouring bool fields could otherwise be swapped
// without a compile error.
const PelloraSettings kGoodSettings{true, QPointF(100, -200), InterfaceChoice{Names{"eth0", "wlan0"}}, true};

// Works on a copy of kGoodSettings, so an expected result is written as the one difference that
// the bad value makes.
PelloraSettings withChange(std::function<void(PelloraSettings&)> change)
{
    PelloraSettings settings = kGoodSettings;
    change(settings);
    return settings;
}

class ParseSettings : public ::testing::TestWithParam<BadValueCase>
{
};

TEST_P(ParseSettings, IgnoresABadValueOnItsOwn)
{
    QMap<QString, QVariant> stored = kGood;
    // Replaces the good value under the same key; the other keys keep theirs, so a wrong result
    // elsewhere shows up in the comparison of the complete settings.
    stored[GetParam().key] = GetParam().value;
    const PelloraSettings settings = parseSettings([&](const char* key) { return stored.value(key); });
    EXPECT_EQ(settings, GetParam().expected) << GetParam().key;
}

// The first row changes nothing and proves that the good values really parse to kGoodSettings,
// which the other rows build on. The two coordinates stand or fall together: lastX=99999 is out of
// range, so the whole position is dropped although lastY=-200 is fine. "eth0 wlan0" is one string
// with a space in it, not a list, and falls back to the automatic rule.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseSettings,
    ::testing::Values(BadValueCase{setting_keys::kRememberPosition, QStringLiteral("true"), kGoodSettings},
                      BadValueCase{setting_keys::kRememberPosition, QStringLiteral("sometimes"),
                                   withChange([](PelloraSettings& s) { s.rememberPosition = false; })},
                      BadValueCase{setting_keys::kLastX, QStringLiteral("99999"),
                                   withChange([](PelloraSettings& s) { s.lastPosition.reset(); })},
                      BadValueCase{setting_keys::kLastY, QStringLiteral("top"),
                                   withChange([](PelloraSettings& s) { s.lastPosition.reset(); })},
                      BadValueCase{setting_keys::kCountedInterfaces, QStringLiteral("eth0 wlan0"),
                                   withChange([](PelloraSettings& s) { s.interfaces = {}; })},
                      BadValueCase{setting_keys::kKeepHistory, QStringLiteral("yes"),
                                   withChange([](PelloraSettings& s) { s.keepHistory = false; })}));

TEST(ParseSettings, NothingStoredGivesTheDefaults)
{
    EXPECT_EQ(parseSettings([](const char*) { return QVariant(); }), PelloraSettings{});
    // These lines pin the defaults themselves; the comparison above would still pass if a default
    // changed, because both sides would change with it.
    EXPECT_FALSE(PelloraSettings{}.rememberPosition);
    EXPECT_TRUE(PelloraSettings{}.interfaces.automatic());
    EXPECT_FALSE(PelloraSettings{}.keepHistory);
}

TEST(ParseSettings, BillingValuesFallBackOneByOne)
{
    using history::LimitCounting;
    // The result of BillingDay::of is dereferenced, so pass a day that it accepts; the rows use 1,
    // 15 and 31.
    const auto billing = [](int day, std::optional<std::uint64_t> limit, LimitCounting counting) {
        return history::BillingSettings{*history::BillingDay::of(day), limit, counting};
    };
    // Units count in steps of 1024, so 1.5 TB is 1.5 * 1024 = 1536 of these. The 64-bit type is
    // needed because 50 * 2^30 does not fit in 32 bits.
    constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
    // Each of the three values falls back by itself: the day to 1, the limit to none, the counting
    // to Total. In the third row the day 32 is refused while 50 GB and "received" still hold; in
    // the fourth all three are refused, "sent" included. The last row shows that lists are refused
    // as well, not joined into text.
    const struct
    {
        QVariant day, limit, counts;
        history::BillingSettings expected;
    } cases[] = {
        {QStringLiteral("15"), QStringLiteral("50 GB"), QStringLiteral("received"),
         billing(15, 50 * kGiB, LimitCounting::Received)},
        {31, QStringLiteral("1.5 TB"), QStringLiteral("total"),
         billing(31, 1536 * kGiB, LimitCounting::Total)},
        {QStringLiteral("32"), QStringLiteral("50 GB"), QStringLiteral("received"),
         billing(1, 50 * kGiB, LimitCounting::Received)},
        {QStringLiteral("0"), QStringLiteral("lots"), QStringLiteral("sent"),
         billing(1, std::nullopt, LimitCounting::Total)},
        {QStringLiteral("15"), QString(), QStringLiteral("received"),
         billing(15, std::nullopt, LimitCounting::Received)},
        {QStringList{"1", "2"}, QStringList{"50", "GB"}, QVariant(),
         billing(1, std::nullopt, LimitCounting::Total)},
    };
    for (const auto& c : cases) {
        const QMap<QString, QVariant> stored = {{history::billing_keys::kBillingDay, c.day},
                                                {history::billing_keys::kLimit, c.limit},
                                                {history::billing_keys::kLimitCounts, c.counts}};
        const PelloraSettings settings = parseSettings([&](const char* key) { return stored.value(key); });
        EXPECT_EQ(settings.billing, c.expected)
            << c.day.toString().toStdString() << " " << c.limit.toString().toStdString();
        // Billing values alone must not switch the history on; it keeps its default.
        EXPECT_EQ(settings.keepHistory, false);
    }
}

TEST(ParseSettings, TheAlertRecordReadsBack)
{
    const QMap<QString, QVariant> stored = {{setting_keys::kAlerted, QStringLiteral("2026-03-15 80 pace")}};
    const PelloraSettings settings = parseSettings([&](const char* key) { return stored.value(key); });
    // The date is followed by two marks, and the record comes back with its first and third flags
    // set and the second clear.
    EXPECT_EQ(settings.alerted, (history::AlertRecord{QDate(2026, 3, 15), true, false, true}));
    // The lookup answers the same text for whatever key is asked, and the unreadable record
    // becomes an empty one.
    EXPECT_EQ(parseSettings([](const char*) { return QStringLiteral("garbage"); }).alerted,
              history::AlertRecord{});
}

struct ToggleCase
{
    Names before;
    const char* name;
    Names after;
};

class ToggledInterface : public ::testing::TestWithParam<ToggleCase>
{
};

TEST_P(ToggledInterface, AddsOrRemovesOneName)
{
    // The braces wrap the names into an InterfaceChoice, so an empty list enters as the automatic
    // rule.
    EXPECT_EQ(toggledInterface({GetParam().before}, GetParam().name).names, GetParam().after);
}

// A name not yet in the list is added at the end; one already there is taken out and the rest keep
// their order.
INSTANTIATE_TEST_SUITE_P(Cases, ToggledInterface,
                         ::testing::Values(ToggleCase{{}, "eth0", {"eth0"}},
                                           ToggleCase{{"eth0"}, "wlan0", {"eth0", "wlan0"}},
                                           ToggleCase{{"eth0", "wlan0"}, "eth0", {"wlan0"}},
                                           // Unticking the last returns to the automatic rule.
                                           ToggleCase{{"eth0"}, "eth0", {}}));

} // namespace
} // namespace pellora
