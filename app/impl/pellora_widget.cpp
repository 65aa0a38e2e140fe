/*
 * Turns timer ticks into redraws of the meter. A tick starts a detached read of the counters; a
 * successful sample goes to the usage history, then to the session totals and the rate estimator,
 * and new rates are stored, drawn through the rebuild callback and passed to the live history.
 * That callback doubles as the mounted flag: initState sets it at the end of the widget's
 * construction and dispose clears it in the destructor.
 */
#include "app/impl/pellora_widget.h"

#include "app/impl/history/usage_recording.h"
#include "app/impl/history_window/live_history.h"
#include "app/impl/meter/meter_view.h"
#include "app/impl/window/panel_interaction.h"
#include "toolkit/uncaught_errors.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace pellora {

// services_ is declared before estimator_, so the clock comes from the member already filled, not
// from the parameter that was moved from.
PelloraWidgetState::PelloraWidgetState(MeterServices services)
    : services_(std::move(services)), estimator_(*services_.clock)
{
}

void PelloraWidgetState::initState(std::function<void()> rebuild)
{
    // Set before sampling starts, because onTick ignores every tick while the callback is empty.
    rebuild_ = std::move(rebuild);
    estimator_.start();
    startSampling();
}

void PelloraWidgetState::dispose()
{
    if (sampleTimer_) {
        sampleTimer_->stop();
        sampleTimer_.reset();
    }
    // Emptying the callback is what makes mounted() false. It captures the widget, so a read that
    // completes later must not find it here.
    rebuild_ = nullptr;
}

void PelloraWidgetState::startSampling()
{
    sampleTimer_ = services_.makeSampleTimer();
    sampleTimer_->start(kSamplePeriod, [this] { onTick(); });
}

void PelloraWidgetState::onTick()
{
    if (!mounted())
        return;
    // Reads are not awaited: a slow one may still run when the next tick starts another.
    toolkit::runDetached(readCounters());
}

QCoro::Task<> PelloraWidgetState::readCounters()
{
    // The read in flight keeps this state, and its source, alive until it completes.
    const auto self = shared_from_this();
    const auto sample = co_await services_.source->read();
    if (!sample) {
        self->readFailures_.noteFailure();
        co_return;
    }
    self->readFailures_.noteSuccess();
    if (self->services_.history)
        self->services_.history->afterRead(*sample);
    self->process(sample->received, sample->sent);
}

void PelloraWidgetState::process(std::int64_t received, std::int64_t sent)
{
    // The totals take in every sample, even one for which the estimator yields no rates.
    totals_.add({received, sent});
    const auto rates = estimator_.process(received, sent);
    // After unmounting the estimator still moves on, but the displayed rates stay as they were.
    if (rates && mounted()) {
        updateState([&] {
            downloadSpeed_ = rates->download;
            uploadSpeed_ = rates->upload;
        });
        if (services_.live)
            services_.live->add(*rates);
    }
}

// Makes the change before the redraw, since rebuild_ reads the new values back through build().
void PelloraWidgetState::updateState(const std::function<void()>& update)
{
    update();
    if (rebuild_)
        rebuild_();
}

MeterModel PelloraWidgetState::build(const AppTheme& theme) const
{
    return {theme.isDark(), displayedRates(), theme.bodyFont};
}

PelloraWidget::PelloraWidget(bool isDesktop, MeterServices services, const AppTheme& theme,
                             std::shared_ptr<toolkit::WindowFacility> window,
                             std::shared_ptr<SettingsStore> settings, std::function<void()> openHistory,
                             QWidget* parent)
    : QWidget(parent), isDesktop_(isDesktop), theme_(theme), view_(new MeterView(*services.clock, this))
{
    // Copied out before services is moved into the state, because the panel needs both further
    // down.
    std::shared_ptr<InterfaceSelection> interfaces = services.interfaces;
    std::shared_ptr<history::UsageRecording> history = services.history;
    state_ = std::make_shared<PelloraWidgetState>(std::move(services));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Ties the widget's size to the layout's size hint, so it follows the view and cannot be
    // resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(view_);
    // Only a desktop panel is wrapped: elsewhere the window is not the program's to move.
    if (isDesktop && window)
        new PanelInteraction(
            *view_, std::move(window), std::move(settings), std::move(interfaces),
            [] { QCoreApplication::quit(); },
            [state = std::weak_ptr(state_)] {
                // The weak pointer keeps the panel from prolonging the state's life; once the
                // state is gone, an empty sample is given.
                const auto alive = state.lock();
                return alive ? alive->totals().sinceStart() : CounterSample{};
            },
            std::move(history), std::move(openHistory));
    state_->initState([this] { rebuild(); });
    // The first tick comes a full period later, so this call draws the meter at once, with both
    // rates still 0.
    rebuild();
}

PelloraWidget::~PelloraWidget()
{
    state_->dispose();
}

void PelloraWidget::setTheme(const AppTheme& theme)
{
    // Kept as a copy, because redraws started by ticks use it too.
    theme_ = theme;
    rebuild();
}

void PelloraWidget::rebuild()
{
    view_->apply(state_->build(theme_));
}

} // namespace pellora
