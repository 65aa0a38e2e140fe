#pragma once

#include "app/core/graph/graph_series.h"
#include "app/core/history/data_limit.h"
#include "app/core/theme/brightness.h"
#include "app/impl/history_window/usage_history_data.h"

#include <QTimeZone>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QMessageBox;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabBar;
class QToolButton;

namespace pellora {

class LiveHistory;
class SettingsStore;

namespace history {
class UsageGraph;
class UsageRecording;
} // namespace history

// What the usage history window reads and changes: the live minutes, the settings that hold its
// size and the billing cycle, the recording whose database it reads and forgets, and the time.
struct UsageHistorySources
{
    std::shared_ptr<LiveHistory> live;
    std::shared_ptr<SettingsStore> settings;
    std::shared_ptr<history::UsageRecording> recording;
    std::function<std::int64_t()> utcNow;
};

// The usage history window: a graph of the live minutes (from memory, whether or not the history is
// kept) or of the stored day, billing cycle (with the cycles before a step away) or year, on a
// linear or logarithmic scale, for every counted interface or one; above it today's and this
// cycle's totals and, with a data limit, how much of it is used, the days left and the pace; the
// billing day and limit, kept in the settings; and "Forget usage history…". Its size is remembered
// when it closes. It repaints only for a new live point while it is shown and not minimised, and
// reads the database only when it opens, is shown again or is asked for something else.
class UsageHistoryWindow final : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize kDefaultSize{760, 560};

    UsageHistoryWindow(UsageHistorySources sources, Brightness brightness);
    ~UsageHistoryWindow() override;

    // The panel's brightness, which the window follows.
    void setBrightness(Brightness brightness);

    graph::UsageView view() const { return view_; }
    void showView(graph::UsageView view);
    // The billing cycle the month view shows: 0 the current one, 1 the one before, ...
    int cyclesBack() const { return cyclesBack_; }
    void stepCycle(int towardsPast);
    bool logarithmic() const;
    const history::InterfaceFilter& filter() const { return filter_; }
    // What the graph shows now.
    const graph::GraphSeries& series() const;
    history::UsageGraph& graph() const { return *graph_; }

signals:
    // The stored history was deleted and reading starts again.
    void forgotten();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeLimitControls();
    QWidget* makeGraphControls();
    void showSeries(graph::GraphSeries series);
    // Whether anything is seen of the window: shown, and not minimised.
    bool seen() const;
    // The zone of the recording's days, which the graph's times and the cycles are in.
    QTimeZone zone() const;

    void openData();
    // Reads the stored totals and, on a stored view, its series again.
    void refresh();
    void refreshLive();
    void refreshTotals();
    void refreshInterfaces();
    void chooseInterface(int index);

    history::BillingSettings billing() const;
    void billingDayChanged(int day);
    void limitEdited();
    void countingChosen(int index);

    void askToForget();
    void forget();

    UsageHistorySources sources_;
    std::unique_ptr<history::UsageHistoryData> data_;
    history::UsageHistoryData::Opening opening_ = history::UsageHistoryData::Opening::absent;
    graph::UsageView view_ = graph::UsageView::live;
    int cyclesBack_ = 0;
    history::InterfaceFilter filter_;

    QTabBar* views_;
    QToolButton* previousCycle_;
    QToolButton* nextCycle_;
    QLabel* cycleDates_;
    QComboBox* scale_;
    QComboBox* interfaces_;
    QLabel* todayTotals_[3];
    QLabel* cycleTotals_[3];
    QLabel* cycleName_;
    QProgressBar* used_;
    QLabel* standing_;
    QSpinBox* billingDay_;
    QLineEdit* limit_;
    QComboBox* counting_;
    QLabel* stored_;
    QPushButton* forget_;
    QMessageBox* confirmForget_ = nullptr;
    history::UsageGraph* graph_;
};

} // namespace pellora
