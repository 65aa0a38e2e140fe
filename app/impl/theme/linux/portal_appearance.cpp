#include "app/impl/theme/linux/portal_appearance.h"

#include "app/impl/theme/palette_appearance.h"
#include "toolkit/uncaught_errors.h"

#include <QCoro/QCoroDBus>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QPointer>

namespace pellora {
namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString kColorSchemeKey = QStringLiteral("color-scheme");

// Read wraps the value in one more variant than ReadOne does; unwrap whatever nesting arrives.
std::optional<uint> unwrapUint(QVariant value)
{
    for (int depth = 0; depth < 3 && value.canConvert<QDBusVariant>(); ++depth)
        value = value.value<QDBusVariant>().variant();
    bool ok = false;
    const uint number = value.toUInt(&ok);
    return ok ? std::optional<uint>(number) : std::nullopt;
}

QDBusMessage readColorScheme()
{
    auto message = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface,
                                                  QStringLiteral("Read"));
    message << kAppearanceGroup << kColorSchemeKey;
    return message;
}

bool timedOut(const QDBusMessage& reply)
{
    const QDBusError::ErrorType error = QDBusError(reply).type();
    return error == QDBusError::NoReply || error == QDBusError::Timeout;
}

} // namespace

PortalAppearance::PortalAppearance(QDBusConnection bus, std::chrono::milliseconds initialReadWait,
                                   QObject* parent)
    : AppearanceSource(parent), bus_(std::move(bus)), palette_(new PaletteAppearance(this)),
      last_(palette_->current())
{
    // QtDBus matches the signal to the slot through the meta-type system, which must know QDBusVariant.
    qRegisterMetaType<QDBusVariant>();
    bus_.connect(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("SettingChanged"), this,
                 SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    connect(palette_, &AppearanceSource::changed, this, [this] { setPortalScheme(portalScheme_); });
    // The first frame shows what this read answers, so it waits here, but only so long. A portal
    // that is not installed costs nothing: the bus answers at once for a name nobody owns and
    // nothing can start. One that is installed but slow to start takes the whole wait, and its
    // answer then comes through a second read.
    const QDBusMessage reply =
        bus_.call(readColorScheme(), QDBus::Block, static_cast<int>(initialReadWait.count()));
    if (timedOut(reply))
        toolkit::runDetached(readLateScheme());
    else
        applyReadReply(reply);
}

Brightness PortalAppearance::current() const
{
    return portalScheme_.value_or(palette_->current());
}

std::optional<Brightness> PortalAppearance::fromColorScheme(uint value)
{
    switch (value) {
    case 1:
        return Brightness::Dark;
    case 2:
        return Brightness::Light;
    default:
        return std::nullopt;
    }
}

QCoro::Task<> PortalAppearance::readLateScheme()
{
    QPointer<PortalAppearance> self(this);
    const QDBusMessage reply = co_await bus_.asyncCall(readColorScheme());
    if (self)
        applyReadReply(reply);
}

void PortalAppearance::applyReadReply(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return;
    if (const auto scheme = unwrapUint(reply.arguments().constFirst()))
        setPortalScheme(fromColorScheme(*scheme));
}

void PortalAppearance::onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    if (group != kAppearanceGroup || key != kColorSchemeKey)
        return;
    if (const auto scheme = unwrapUint(value.variant()))
        setPortalScheme(fromColorScheme(*scheme));
}

void PortalAppearance::setPortalScheme(std::optional<Brightness> scheme)
{
    portalScheme_ = scheme;
    const Brightness now = current();
    if (now != last_) {
        last_ = now;
        emit changed(now);
    }
}

} // namespace pellora
