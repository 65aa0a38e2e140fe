#pragma once

#include "app/core/sampling/rate_estimator.h"
#include "app/core/sampling/read_failure_log.h"
#include "app/core/sampling/session_totals.h"
#include "app/impl/sampling/meter_services.h"
#include "app/impl/theme/app_theme.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

namespace toolkit {
class WindowFacility;
}

namespace pellora {

class MeterView;
struct MeterModel;
class SettingsStore;

// The meter's state: samples its counter source once a second and publishes smoothed rates. It
// outlives its widget while a read is in flight, since a late read still updates the estimator.
class PelloraWidgetState final : public std::enable_shared_from_this<PelloraWidgetState>
{
public:
    static constexpr std::chrono::milliseconds kSamplePeriod{1000};

    explicit PelloraWidgetState(MeterServices services);

    // Mounting: rebuild redraws the widget from now on; starts the stopwatch and the sampling timer.
    void initState(std::function<void()> rebuild);
    // Unmounting: cancels the timer; reads in flight may still complete but rebuild nothing.
    void dispose();
    bool mounted() const { return static_cast<bool>(rebuild_); }

    // Folds one counter sample in and publishes the rates when the estimator yields new ones.
    void process(std::int64_t received, std::int64_t sent);

    // The rates the display shows.
    ThroughputRates displayedRates() const { return {downloadSpeed_, uploadSpeed_}; }
    const SessionTotals& totals() const { return totals_; }

    MeterModel build(const AppTheme& theme) const;

private:
    void startSampling();
    void onTick();
    QCoro::Task<> readCounters();
    void updateState(const std::function<void()>& update);

    MeterServices services_;
    double downloadSpeed_ = 0;
    double uploadSpeed_ = 0;
    RateEstimator estimator_;
    SessionTotals totals_;
    ReadFailureLog readFailures_;
    std::unique_ptr<SampleTimer> sampleTimer_;
    std::function<void()> rebuild_;
};

// The meter component as mounted on the page: creates its state when constructed and disposes of
// it when destroyed. Its state reads the source the services hold; on a desktop, given its window,
// the panel drives it, and its menu changes settings and the services' interface choice and opens
// the usage history window through openHistory. isDesktop is what the services were chosen for.
class PelloraWidget final : public QWidget
{
    Q_OBJECT

public:
    PelloraWidget(bool isDesktop, MeterServices services, const AppTheme& theme,
                  std::shared_ptr<toolkit::WindowFacility> window = nullptr,
                  std::shared_ptr<SettingsStore> settings = nullptr, std::function<void()> openHistory = {},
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
