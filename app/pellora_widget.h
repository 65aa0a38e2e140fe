#pragma once

#include "app/sampling/meter_services.h"
#include "app/sampling/rate_estimator.h"
#include "app/sampling/session_totals.h"
#include "app/theme/app_theme.h"
#include "app/window/window_controls.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QWidget>

#include <functional>
#include <memory>

class QTimer;

namespace pellora {

class MeterView;
class PelloraWidget;
struct MeterModel;

// The meter's state: samples the counters once a second and publishes smoothed rates. It outlives
// its widget while a read is in flight, since a late read still updates the estimator.
class PelloraWidgetState final : public QObject, public std::enable_shared_from_this<PelloraWidgetState>
{
    Q_OBJECT

public:
    static constexpr int kSamplePeriodMs = 1000;

    explicit PelloraWidgetState(MeterServices services);

    // Mounting: binds the widget, starts the stopwatch and the sampling timer.
    void initState(PelloraWidget& widget, std::function<void()> rebuild);
    // Unmounting: cancels the timer; reads in flight may still complete but rebuild nothing.
    void dispose();
    bool mounted() const { return widget_ != nullptr; }

    // Folds one counter sample in and publishes the rates when the estimator yields new ones.
    void process(std::int64_t received, std::int64_t sent);

    // The rates the display shows.
    ThroughputRates displayedRates() const { return {downloadSpeed_, uploadSpeed_}; }
    const RateEstimator& estimator() const { return estimator_; }
    const SessionTotals& totals() const { return totals_; }
    bool isSampling() const;

    MeterModel build(const AppTheme& theme) const;

private:
    void startSampling();
    void onTick();
    QCoro::Task<> readWindowsStats();
    QCoro::Task<> readSystemStats();
    QCoro::Task<> readAndroidStats();
    QCoro::Task<> readFrom(std::shared_ptr<CounterSource> source);
    void setState(const std::function<void()>& update);

    MeterServices services_;
    double downloadSpeed_ = 0;
    double uploadSpeed_ = 0;
    RateEstimator estimator_;
    SessionTotals totals_;
    QTimer* sampleTimer_ = nullptr;
    PelloraWidget* widget_ = nullptr;
    std::function<void()> rebuild_;
};

// The meter component as mounted on the page: creates its state when constructed and disposes of
// it when destroyed. isDesktop selects the desktop counter source and lets the panel drive its
// window through controls.
class PelloraWidget final : public QWidget
{
    Q_OBJECT

public:
    PelloraWidget(bool isDesktop, MeterServices services, const AppTheme& theme, WindowControls controls = {},
                  QWidget* parent = nullptr);
    ~PelloraWidget() override;

    bool isDesktop() const { return isDesktop_; }
    // A new theme rebuilds the meter.
    void setTheme(const AppTheme& theme);

    std::shared_ptr<const PelloraWidgetState> state() const { return state_; }
    MeterView& view() { return *view_; }

private:
    void rebuild();

    const bool isDesktop_;
    AppTheme theme_;
    MeterView* view_;
    std::shared_ptr<PelloraWidgetState> state_;
};

} // namespace pellora
