/*
 * Runs PortalAppearance against a fake settings portal on the session bus. The fixture registers
 * the fake under the portal's object path and service name, and the tests change its colour scheme
 * through announce(). Replies and signals arrive through the event loop, so the tests wait for a
 * state instead of checking it straight away. Without a session bus the fixture skips, and only
 * the plain value mapping is tested.
 */
#include "app/theme/linux/portal_appearance.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QTest>
#include <gtest/gtest.h>

namespace pellora {
namespace {

// Stands in for the desktop portal's settings interface on the session bus.
class FakePortal final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    uint colorScheme = 1;

public slots:
    // Read wraps the value in a variant inside the variant, as the portal does.
    QDBusVariant Read(const QString& group, const QString& key)
    {
        if (group == QLatin1String("org.freedesktop.appearance") && key == QLatin1String("color-scheme"))
            return QDBusVariant(QVariant::fromValue(QDBusVariant(colorScheme)));
        // Any other key is answered with 0, nested in the same way, instead of a D-Bus error.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(0u)));
    }

signals:
    // Carries the value in a single variant, unlike the reply of Read, so the receiver has to
    // unwrap the two differently.
    void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);
};

class PortalAppearanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bus_ = QDBusConnection::sessionBus();
        if (!bus_.isConnected())
            GTEST_SKIP() << "no session bus to run a portal on";
        // The object is exported before the name is claimed, so whoever sees the service appear
        // can call it at once.
        ASSERT_TRUE(bus_.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal_,
                                        QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        // Fails when another process, such as a real portal, already owns the name on this bus.
        ASSERT_TRUE(bus_.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }

    void TearDown() override
    {
        // TearDown also runs after SetUp has skipped, when nothing was registered.
        if (!bus_.isConnected())
            return;
        bus_.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        bus_.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
    }

    void announce(uint scheme)
    {
        // Stored before the signal goes out, so a Read prompted by it gives the same value.
        portal_.colorScheme = scheme;
        emit portal_.SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                                    QDBusVariant(scheme));
    }

    // Starts as an unconnected placeholder; SetUp puts the session bus in its place.
    QDBusConnection bus_{QString()};
    FakePortal portal_;
};

TEST_F(PortalAppearanceTest, ReadsThePreferenceAtStartAndFollowsItsChanges)
{
    PortalAppearance appearance;
    ASSERT_TRUE(QTest::qWaitFor([&] { return appearance.current() == Brightness::Dark; }));
    std::vector<Brightness> changes;
    // Connected after the initial Dark has arrived, so the list holds only later changes.
    QObject::connect(&appearance, &AppearanceSource::changed, [&](Brightness b) { changes.push_back(b); });

    announce(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return appearance.current() == Brightness::Light; }));
    // Another setting of the same group is not the colour scheme.
    emit portal_.SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"),
                                QDBusVariant(1u));
    announce(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return appearance.current() == Brightness::Dark; }));
    EXPECT_EQ(changes, (std::vector<Brightness>{Brightness::Light, Brightness::Dark}));
}

TEST(PortalAppearance, ColorSchemeValues)
{
    EXPECT_EQ(PortalAppearance::fromColorScheme(1), Brightness::Dark);
    EXPECT_EQ(PortalAppearance::fromColorScheme(2), Brightness::Light);
    // Both 0 and an unknown number such as 7 give no preference rather than a guessed brightness.
    EXPECT_EQ(PortalAppearance::fromColorScheme(0), std::nullopt);
    EXPECT_EQ(PortalAppearance::fromColorScheme(7), std::nullopt);
}

} // namespace
} // namespace pellora

#include "portal_appearance_test.moc"
