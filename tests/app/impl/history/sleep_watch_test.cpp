#include "app/impl/history/sleep_watch.h"

#include "tests/app/impl/theme/stand_in_portal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace pellora::history {
namespace {

// Takes what the watch hands on, as the recording does.
class SleepListener final : public QObject
{
    Q_OBJECT

public:
    std::vector<bool> heard;

public slots:
    void prepareForSleep(bool start) { heard.push_back(start); }
};

// logind's manager on a bus of the test's own, which stands in for the system bus: the watch
// connects through QDBusConnection::systemBus(), so the address is set before anything asks for it.
class SleepWatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(bus_.address().isEmpty()) << "dbus-daemon did not start";
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus_.address().toUtf8());
        logind_ = QDBusConnection::connectToBus(bus_.address(), QStringLiteral("stand-in logind"));
        ASSERT_TRUE(logind_.registerService(QStringLiteral("org.freedesktop.login1")));
    }

    void announce(const QString& path, bool start)
    {
        QDBusMessage signal = QDBusMessage::createSignal(
            path, QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"));
        signal << start;
        ASSERT_TRUE(logind_.send(signal));
    }

    testing::PrivateBus bus_;
    QDBusConnection logind_{QString()};
};

TEST_F(SleepWatchTest, HandsOnLogindsAnnouncementsBeforeSuspendAndAfterResume)
{
    SleepListener listener;
    ASSERT_TRUE(watchPrepareForSleep(listener));
    // The bus takes a connection's requests in order: once it has answered this one, it has the
    // watch's match too, and an announcement cannot pass it by.
    const QDBusMessage ping = QDBusConnection::systemBus().call(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")));
    ASSERT_EQ(ping.type(), QDBusMessage::ReplyMessage) << ping.errorMessage().toStdString();

    announce(QStringLiteral("/org/freedesktop/login1"), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !listener.heard.empty(); }, 10'000));
    // An announcement on another object is not logind's: the one after it proves it was passed by.
    announce(QStringLiteral("/org/freedesktop/login1/other"), true);
    announce(QStringLiteral("/org/freedesktop/login1"), false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return listener.heard.size() >= 2; }, 10'000));
    EXPECT_EQ(listener.heard, (std::vector<bool>{true, false}));
}

} // namespace
} // namespace pellora::history

#include "sleep_watch_test.moc"
