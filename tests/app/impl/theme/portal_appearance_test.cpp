#include "app/impl/theme/linux/portal_appearance.h"

#include "app/impl/theme/palette_appearance.h"
#include "tests/app/impl/theme/stand_in_portal.h"

#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>

namespace pellora {
namespace {

using namespace std::chrono_literals;

// Far longer than any start-up waits on a slow machine, far shorter than the D-Bus default of 25 s.
constexpr qint64 kGenerousMs = 10'000;

using PortalAppearanceTest = testing::PortalOnAPrivateBus;

TEST_F(PortalAppearanceTest, KnowsThePreferenceOnceConstructedAndFollowsItsChanges)
{
    startPortal();
    PortalAppearance appearance(client_);
    EXPECT_EQ(appearance.current(), Brightness::Dark);
    std::vector<Brightness> changes;
    QObject::connect(&appearance, &AppearanceSource::changed, [&](Brightness b) { changes.push_back(b); });

    portal_.announce(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return appearance.current() == Brightness::Light; }));
    // Another setting of the same group is not the colour scheme.
    portal_.announce(1, QStringLiteral("accent-color"));
    portal_.announce(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return appearance.current() == Brightness::Dark; }));
    EXPECT_EQ(changes, (std::vector<Brightness>{Brightness::Light, Brightness::Dark}));
}

TEST_F(PortalAppearanceTest, EachStartingPreferenceHoldsBeforeTheEventLoopTurns)
{
    const struct
    {
        uint scheme;
        Brightness expected;
    } cases[] = {
        {1, Brightness::Dark},
        {2, Brightness::Light},
        {0, paletteBrightness()},
    };
    startPortal();
    for (const auto& [scheme, expected] : cases) {
        SCOPED_TRACE(scheme);
        portal_.settings().colorScheme = scheme;
        const PortalAppearance appearance(client_);
        EXPECT_EQ(appearance.current(), expected);
    }
}

TEST_F(PortalAppearanceTest, APortalThatNeverAnswersHoldsStartUpOnlyForTheWait)
{
    startPortal();
    portal_.settings().answers = false;
    QElapsedTimer constructing;
    constructing.start();
    PortalAppearance appearance(client_);
    EXPECT_LT(constructing.elapsed(), kGenerousMs);
    EXPECT_EQ(appearance.current(), paletteBrightness());

    // An answer that comes after the wait still counts, as a change.
    std::vector<Brightness> changes;
    QObject::connect(&appearance, &AppearanceSource::changed, [&](Brightness b) { changes.push_back(b); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return portal_.heldReads() == 2; }));
    portal_.settings().colorScheme = paletteBrightness() == Brightness::Dark ? 2 : 1;
    portal_.answerHeldReads();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !changes.empty(); }));
    EXPECT_NE(appearance.current(), paletteBrightness());
}

TEST_F(PortalAppearanceTest, WithoutAPortalThePaletteDecidesAtOnce)
{
    // A wait that would hold the test for minutes: the bus answers for a name nobody owns at once.
    QElapsedTimer constructing;
    constructing.start();
    const PortalAppearance appearance(client_, 600s);
    EXPECT_LT(constructing.elapsed(), kGenerousMs);
    EXPECT_EQ(appearance.current(), paletteBrightness());
}

TEST(PortalAppearance, ColorSchemeValues)
{
    EXPECT_EQ(PortalAppearance::fromColorScheme(1), Brightness::Dark);
    EXPECT_EQ(PortalAppearance::fromColorScheme(2), Brightness::Light);
    EXPECT_EQ(PortalAppearance::fromColorScheme(0), std::nullopt);
    EXPECT_EQ(PortalAppearance::fromColorScheme(7), std::nullopt);
}

} // namespace
} // namespace pellora
