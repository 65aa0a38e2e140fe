#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace pellora::testing {

// A D-Bus daemon of the test's own, with no services to start, so a stand-in portal meets no
// other test and no real portal is ever started in its place.
class PrivateBus final
{
public:
    PrivateBus()
    {
        const QString config = dir_.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(
            QStringLiteral("<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>"
                           "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                           "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>")
                .arg(dir_.path())
                .toUtf8());
        file.close();
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                       QStringLiteral("--print-address=1")});
        while (!daemon_.canReadLine() && daemon_.waitForReadyRead(10'000)) {
        }
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }

    ~PrivateBus()
    {
        daemon_.terminate();
        daemon_.waitForFinished();
    }

    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty if the daemon did not start.
    const QString& address() const { return address_; }

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
};

// The desktop portal's settings interface as the stand-in serves it.
class PortalSettings final : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    std::atomic<uint> colorScheme = 1;
    // While false, reads are held unanswered until answerHeldReads().
    std::atomic<bool> answers = true;

    std::size_t heldReads() const
    {
        const std::lock_guard lock(mutex_);
        return held_.size();
    }

    void answerHeldReads(const QDBusConnection& bus)
    {
        const std::lock_guard lock(mutex_);
        for (const QDBusMessage& read : held_)
            bus.send(read.createReply(QVariant::fromValue(valueOf(colorScheme))));
        held_.clear();
    }

public slots:
    QDBusVariant Read(const QString& group, const QString& key)
    {
        if (!answers) {
            setDelayedReply(true);
            const std::lock_guard lock(mutex_);
            held_.push_back(message());
            return {};
        }
        if (group == QLatin1String("org.freedesktop.appearance") && key == QLatin1String("color-scheme"))
            return valueOf(colorScheme);
        return valueOf(0);
    }

signals:
    void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    // Read wraps the value in a variant inside the variant, as the portal does.
    static QDBusVariant valueOf(uint scheme)
    {
        return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme)));
    }

    mutable std::mutex mutex_;
    std::vector<QDBusMessage> held_;
};

// Stands in for the desktop portal on a connection of its own. It answers from a thread of its
// own, so it can answer while the thread that asks waits.
class StandInPortal final
{
public:
    StandInPortal() = default;
    ~StandInPortal() { stop(); }

    StandInPortal(const StandInPortal&) = delete;
    StandInPortal& operator=(const StandInPortal&) = delete;

    // The scheme to answer with and whether to answer, settable before and after start().
    PortalSettings& settings() { return *settings_; }

    // Serves the portal's object and name on the bus at address.
    bool start(const QString& address)
    {
        bus_ = QDBusConnection::connectToBus(address, QStringLiteral("stand-in portal"));
        // Registering gives the object a child, which must be made in the object's thread.
        const bool registered = bus_.registerObject(
            kPath, settings_.get(), QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
        settings_->moveToThread(&thread_);
        thread_.start();
        return registered && bus_.registerService(kService);
    }

    void stop()
    {
        if (!thread_.isRunning())
            return;
        bus_.unregisterService(kService);
        bus_.unregisterObject(kPath);
        // The connection hears of the object's end, so the object goes first, and in its own thread:
        // QtDBus relays every signal of an exported object, destroyed among them, only from there.
        QMetaObject::invokeMethod(
            settings_.get(), [this] { settings_.reset(); }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
        bus_ = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(QStringLiteral("stand-in portal"));
    }

    std::size_t heldReads() const { return settings_->heldReads(); }
    // Answers every held read with the colour scheme as it is now.
    void answerHeldReads() { settings_->answerHeldReads(bus_); }

    // Announces a new value of an appearance setting as the portal does, from the portal's thread.
    void announce(uint scheme, const QString& key = QStringLiteral("color-scheme"))
    {
        if (key == QLatin1String("color-scheme"))
            settings_->colorScheme = scheme;
        PortalSettings* settings = settings_.get();
        QMetaObject::invokeMethod(
            settings,
            [settings, scheme, key] {
                emit settings->SettingChanged(QStringLiteral("org.freedesktop.appearance"), key,
                                              QDBusVariant(scheme));
            },
            Qt::BlockingQueuedConnection);
    }

private:
    inline static const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
    inline static const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");

    std::unique_ptr<PortalSettings> settings_ = std::make_unique<PortalSettings>();
    QThread thread_;
    QDBusConnection bus_{QString()};
};

// A private bus, a stand-in portal ready to start on it, and the connection the appearance reads on.
class PortalOnAPrivateBus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(bus_.address().isEmpty()) << "dbus-daemon did not start";
        client_ = QDBusConnection::connectToBus(bus_.address(), QStringLiteral("pellora"));
        ASSERT_TRUE(client_.isConnected());
    }

    void TearDown() override
    {
        portal_.stop();
        QDBusConnection::disconnectFromBus(QStringLiteral("pellora"));
    }

    void startPortal() { ASSERT_TRUE(portal_.start(bus_.address())); }

    PrivateBus bus_;
    StandInPortal portal_;
    QDBusConnection client_{QString()};
};

} // namespace pellora::testing
