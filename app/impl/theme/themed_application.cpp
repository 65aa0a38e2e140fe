#include "app/impl/theme/themed_application.h"

#include "app/impl/theme/appearance_source.h"
#include "app/impl/theme/popup_palette.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>

namespace pellora {

const std::vector<QLocale>& ThemedApplication::supportedLocales()
{
    static const std::vector<QLocale> locales{QLocale(QLocale::English, QLocale::UnitedStates)};
    return locales;
}

ThemedApplication::ThemedApplication(std::shared_ptr<AppearanceSource> appearance,
                                     std::shared_ptr<const MonotonicClock> clock, QWidget* parent)
    : QWidget(parent), appearance_(std::move(appearance)), clock_(std::move(clock)),
      transition_(appearance_->current()), active_(themeFor(appearance_->current())), page_(new QWidget(this))
{
    QLocale::setDefault(supportedLocales().front());
    setAttribute(Qt::WA_TranslucentBackground);
    page_->setAttribute(Qt::WA_TranslucentBackground);
    // The page takes the window's size whatever its content asks, so the content's size changes
    // stay inside the window instead of reaching the window manager as new size hints.
    page_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto* rootLayout = new QGridLayout(this);
    rootLayout->setContentsMargins(0, 0, 0, 0);
    rootLayout->addWidget(page_, 0, 0);
    applyPopupPalette(*this, active_.brightness);
    QCoreApplication::instance()->installEventFilter(this);

    flipTimer_.setSingleShot(true);
    flipTimer_.setTimerType(Qt::PreciseTimer);
    connect(&flipTimer_, &QTimer::timeout, this, [this] { showThemeAt(clock_->nowMs()); });
    connect(appearance_.get(), &AppearanceSource::changed, this, &ThemedApplication::onAppearanceChanged);
}

void ThemedApplication::setHome(QWidget* content)
{
    // Placed without a layout: a layout would pass each change of the content's size on up through
    // the window's layouts, which only give the page the window's size again.
    content->setParent(page_);
    content->move(0, 0);
    content->show();
}

bool ThemedApplication::eventFilter(QObject* watched, QEvent* event)
{
    // Only windows hear of it themselves; the application always does.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
        applyPopupPalette(*this, active_.brightness);
    return false;
}

void ThemedApplication::onAppearanceChanged()
{
    const std::int64_t now = clock_->nowMs();
    transition_.begin(appearance_->current(), now);
    showThemeAt(now);
}

void ThemedApplication::showThemeAt(std::int64_t nowMs)
{
    const Brightness shown = transition_.brightnessAt(nowMs);
    if (shown != active_.brightness) {
        active_ = themeFor(shown);
        // The menu and tooltip turn with the panel, so an open menu never disagrees with it.
        applyPopupPalette(*this, shown);
        emit themeChanged(active_);
    }
    const std::int64_t untilFlip = transition_.msUntilFlip(nowMs);
    if (untilFlip >= 0)
        flipTimer_.start(static_cast<int>(untilFlip));
}

} // namespace pellora
