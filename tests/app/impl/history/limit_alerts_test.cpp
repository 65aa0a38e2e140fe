// The data limit's notifications, sent at the recording's minute writes to a stand-in for the
// desktop's Notifications service on a session bus of the test's own.
#include "app/impl/history/desktop_notification.h"
#include "app/impl/settings/settings_store.h"

#include "tests/app/impl/history/recording_fixture.h"
#include "tests/app/impl/theme/stand_in_portal.h"
#include "tests/support/private_config.h"

#include <QDBusConnection>
#include <QTest>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace pellora::history {
namespace {

using pellora::testing::PrivateConfig;

// The Notifications service's one method pellora calls; it keeps what it was asked to show.
class StandInNotifications final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    std::vector<QString> summaries;
    std::vector<QString> bodies;

public slots:
    uint Notify(const QString& application, uint, const QString&, const QString& summary, const QString& body,
                const QStringList&, const QVariantMap&, int)
    {
        if (application == QLatin1String("pellora")) {
            summaries.push_back(summary);
            bodies.push_back(body);
        }
        return static_cast<uint>(summaries.size());
    }
};

// The recording watches a limit of 100 KB a month (from the 1st, days in UTC) kept in a settings
// file of the test's own; the session bus is the test's own too, set before anything asks for it.
class LimitAlertsTest : public testing::RecordingFixture
{
protected:
    static void SetUpTestSuite()
    {
        bus_ = new pellora::testing::PrivateBus;
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus_->address().toUtf8());
    }

    void SetUp() override
    {
        ASSERT_FALSE(bus_->address().isEmpty()) << "dbus-daemon did not start";
        config_.write(QStringLiteral("pellora/pellora.conf"), "[history]\nlimit=100 KB\n");
        settings_ = std::make_shared<SettingsStore>(config_.settingsPath());
        recording_->watchLimit(
            {[this] { return settings_->values().billing; }, [this] { return settings_->values().alerted; },
             [this](const AlertRecord& alerted) { settings_->setAlerted(alerted); }, notifyDesktop});
    }

    void serve()
    {
        service_ = QDBusConnection::connectToBus(bus_->address(), QStringLiteral("stand-in notifications"));
        ASSERT_TRUE(service_.registerService(QStringLiteral("org.freedesktop.Notifications")));
        ASSERT_TRUE(service_.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &notifications_,
                                            QDBusConnection::ExportAllSlots));
    }

    void TearDown() override
    {
        if (service_.isConnected()) {
            service_.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
            QDBusConnection::disconnectFromBus(QStringLiteral("stand-in notifications"));
        }
    }

    // A minute of reads that moves these bytes in its first second, ending with the minute's write.
    void minute(std::uint64_t received)
    {
        tick(received, 0);
        for (int i = 1; i < 60; ++i)
            tick();
    }

    bool shown(std::size_t count)
    {
        return QTest::qWaitFor([&] { return notifications_.summaries.size() >= count; }, 10'000);
    }

    static inline pellora::testing::PrivateBus* bus_ = nullptr;
    PrivateConfig config_;
    std::shared_ptr<SettingsStore> settings_;
    StandInNotifications notifications_;
    QDBusConnection service_{QString()};
};

TEST_F(LimitAlertsTest, PaceEightyAndAHundredPercentEachOnceACycle)
{
    serve();
    recording_->setKept(true);
    tick(); // the first read catches up and begins the history
    // 14 March, 10:00: the month is 13.4 of 31 days in, so its pace is 2.3 times what it used.
    minute(50 << 10); // 50 KB, on pace for 115 KB
    minute(35 << 10); // 85 KB
    minute(20 << 10); // 105 KB
    minute(10 << 10); // 115 KB: nothing new
    utc_ = testing::utc("2026-04-20T12:00:00Z");
    minute(90 << 10); // April's 90 KB, 19.5 days into its 30
    ASSERT_TRUE(shown(5));
    EXPECT_EQ(notifications_.summaries,
              (std::vector<QString>{QStringLiteral("On pace to go over the data limit"),
                                    QStringLiteral("80 % of the data limit used"),
                                    QStringLiteral("The data limit is used up"),
                                    QStringLiteral("80 % of the data limit used"),
                                    QStringLiteral("On pace to go over the data limit")}))
        << notifications_.summaries.size();
    EXPECT_TRUE(
        notifications_.bodies[0].startsWith(QStringLiteral("50.0 KB of 100.0 KB this cycle, which ends on "
                                                           "2026-03-31; at this pace it comes to ")))
        << notifications_.bodies[0].toStdString();
    EXPECT_EQ(notifications_.bodies[3],
              QStringLiteral("90.0 KB of 100.0 KB this cycle, which ends on 2026-04-30."));
    EXPECT_TRUE(config_.read(QStringLiteral("pellora/pellora.conf")).contains("alerted=2026-04-01 80 pace\n"))
        << config_.read(QStringLiteral("pellora/pellora.conf")).toStdString();
    ASSERT_TRUE(recording_->cycle());
    EXPECT_EQ(recording_->cycle()->used, 90U << 10);
}

TEST_F(LimitAlertsTest, AnAlertHadBeforeAStartIsNotSentAgain)
{
    serve();
    config_.write(QStringLiteral("pellora/pellora.conf"),
                  "[history]\nlimit=100 KB\nalerted=2026-03-01 pace\n");
    settings_ = std::make_shared<SettingsStore>(config_.settingsPath());
    recording_->setKept(true);
    tick();
    minute(50 << 10); // on pace to go over, as already told
    minute(35 << 10);
    ASSERT_TRUE(shown(1));
    EXPECT_EQ(notifications_.summaries, std::vector<QString>{QStringLiteral("80 % of the data limit used")});
}

std::mutex linesMutex;
std::vector<std::string> lines;

void keepLine(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    const std::lock_guard lock(linesMutex);
    lines.push_back(std::string(context.category ? context.category : "") + ": " + message.toStdString());
}

TEST_F(LimitAlertsTest, WithoutTheServiceItIsOneLineInTheHistoryCategory)
{
    const QtMessageHandler before = qInstallMessageHandler(keepLine);
    recording_->setKept(true);
    tick();
    minute(120 << 10);
    const bool said = QTest::qWaitFor(
        [] {
            const std::lock_guard lock(linesMutex);
            return !lines.empty();
        },
        10'000);
    qInstallMessageHandler(before);
    ASSERT_TRUE(said);
    const std::lock_guard lock(linesMutex);
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0].rfind("pellora.history: cannot show the data limit notification: ", 0), 0U)
        << lines[0];
    EXPECT_TRUE(recording_->kept());
}

} // namespace
} // namespace pellora::history

#include "limit_alerts_test.moc"
