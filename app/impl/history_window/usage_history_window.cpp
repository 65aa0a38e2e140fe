/*
 * Shows the stored and live usage with its totals, its data limit and a graph, and lets the user
 * change the billing settings or delete the history. The constructor builds the controls and then
 * openData() makes the reader; choices made later end in refresh(), which fills the totals and the
 * graph for the chosen view. Setting edits go to the settings store first and are read back
 * through billing(). data_ may be queried only while opening_ is opened, so the two change
 * together. An unseen window reads nothing until it is shown or restored.
 */
#include "app/impl/history_window/usage_history_window.h"

#include "app/core/history/amount_text.h"
#include "app/core/history/billing_cycle.h"
#include "app/core/history/local_calendar.h"
#include "app/impl/history/usage_recording.h"
#include "app/impl/history_window/live_history.h"
#include "app/impl/history_window/usage_graph.h"
#include "app/impl/settings/settings_store.h"
#include "app/impl/theme/app_theme.h"
#include "app/impl/theme/popup_palette.h"

#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSpinBox>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace pellora {
namespace {

using history::UsageHistoryData;

constexpr int kFractionSteps = 1000;

QString amount(std::uint64_t bytes)
{
    return QString::fromStdString(history::amountText(bytes));
}

// The year goes with the last date alone, as in "15 Dec – 14 Jan 2025", where the first date falls
// in the year before.
QString dates(QDate first, QDate last)
{
    const QLocale locale;
    return QStringLiteral("%1 – %2").arg(locale.toString(first, QStringLiteral("d MMM")),
                                         locale.toString(last, QStringLiteral("d MMM yyyy")));
}

// Received, sent and their total into three labels; each named for a screen reader by its row and
// column, e.g. "Today received 1.2 MB", the amount taking the place of %1.
void showTotals(QLabel* const (&labels)[3], const QString (&names)[3], const history::UsageTotals& totals)
{
    // The total adds both directions, whatever the data limit is set to count.
    const std::uint64_t amounts[] = {totals.received, totals.sent, totals.received + totals.sent};
    for (int column = 0; column < 3; ++column) {
        const QString text = amount(amounts[column]);
        labels[column]->setText(text);
        labels[column]->setAccessibleName(names[column].arg(text));
    }
}

// An empty graph keeps the shape its view has with data: a line for the day, bars for month and
// year. The live view doesn't come here, since refresh() has dealt with it by then.
graph::GraphSeries nothingStored(graph::UsageView view)
{
    graph::GraphSeries series;
    series.kind = graph::SeriesKind::amount;
    series.shape = view == graph::UsageView::day ? graph::SeriesShape::line : graph::SeriesShape::bars;
    return series;
}

// Assistive technology sees the window as a window (a plain widget would be a filler), named by its
// title.
QAccessibleInterface* windowFactory(const QString&, QObject* object)
{
    if (auto* window = qobject_cast<UsageHistoryWindow*>(object))
        return new QAccessibleWidget(window, QAccessible::Window);
    // Null for other objects lets Qt go on to its other factories.
    return nullptr;
}

} // namespace

UsageHistoryWindow::UsageHistoryWindow(UsageHistorySources sources, Brightness brightness)
    : sources_(std::move(sources))
{
    // The opener makes a new window each time, but the factory belongs to the whole process; the
    // static runs the installation once.
    static const bool windowInstalled = [] {
        QAccessible::installFactory(&windowFactory);
        return true;
    }();
    static_cast<void>(windowInstalled);
    setWindowTitle(tr("Usage history — pellora"));
    // Closing deletes the window, so whoever keeps a pointer to it needs one that notices, like
    // the opener's QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    // The panel goes on when this closes, whatever else is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeHeader());
    layout->addWidget(makeLimitControls());
    layout->addWidget(makeGraphControls());
    graph_ = new history::UsageGraph(zone(), this);
    layout->addWidget(graph_, 1);
    // Comes after graph_ is made, because setBrightness() hands it the theme.
    setBrightness(brightness);
    stored_ = new QLabel(this);
    stored_->setWordWrap(true);
    layout->addWidget(stored_);
    new QShortcut(QKeySequence::Close, this, this, &QWidget::close);

    const QSize size = sources_.settings->values().historyWindowSize.value_or(kDefaultSize);
    // A size saved on a larger screen is cut to the space this one has: 1200 by 900 becomes 1024
    // by 768 where that is all there is.
    resize(screen() ? size.boundedTo(screen()->availableSize()) : size);

    // Samples that arrive while another view is up, or the window is unseen, need no catching up
    // here: refreshLive() takes the whole series from the live history each time.
    connect(sources_.live.get(), &LiveHistory::added, this, [this] {
        if (view_ == graph::UsageView::live && seen())
            refreshLive();
    });
    // Last, as it fills controls made above. The window isn't visible yet, so refresh() stops
    // early and showEvent() does the first reading.
    openData();
}

UsageHistoryWindow::~UsageHistoryWindow() = default;

QWidget* UsageHistoryWindow::makeHeader()
{
    auto* header = new QWidget(this);
    auto* grid = new QGridLayout(header);
    grid->setContentsMargins(0, 0, 0, 0);
    const QString columns[] = {tr("Received"), tr("Sent"), tr("Total")};
    for (int column = 0; column < 3; ++column) {
        grid->addWidget(new QLabel(columns[column], header), 0, column + 1, Qt::AlignRight);
        todayTotals_[column] = new QLabel(header);
        cycleTotals_[column] = new QLabel(header);
        grid->addWidget(todayTotals_[column], 1, column + 1, Qt::AlignRight);
        grid->addWidget(cycleTotals_[column], 2, column + 1, Qt::AlignRight);
    }
    grid->addWidget(new QLabel(tr("Today"), header), 1, 0);
    cycleName_ = new QLabel(tr("This billing cycle"), header);
    grid->addWidget(cycleName_, 2, 0);

    interfaces_ = new QComboBox(header);
    interfaces_->setAccessibleName(tr("Interfaces"));
    // activated comes from the user's choice alone, so refilling the list in refreshInterfaces()
    // doesn't set the filter.
    connect(interfaces_, &QComboBox::activated, this, &UsageHistoryWindow::chooseInterface);
    grid->addWidget(interfaces_, 0, 4, 3, 1, Qt::AlignRight | Qt::AlignTop);
    grid->setColumnStretch(4, 1);
    return header;
}

QWidget* UsageHistoryWindow::makeLimitControls()
{
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    used_ = new QProgressBar(box);
    used_->setRange(0, kFractionSteps);
    used_->setAccessibleName(tr("Data limit used"));
    standing_ = new QLabel(box);
    layout->addWidget(used_);
    layout->addWidget(standing_);

    auto* row = new QHBoxLayout;
    billingDay_ = new QSpinBox(box);
    billingDay_->setRange(history::BillingDay::kFirst, history::BillingDay::kLast);
    billingDay_->setAccessibleName(tr("Billing day"));
    limit_ = new QLineEdit(box);
    limit_->setPlaceholderText(tr("none, or e.g. 50 GB"));
    limit_->setAccessibleName(tr("Data limit"));
    counting_ = new QComboBox(box);
    // Each item carries its enum value, so the order of the list is free and countingChosen()
    // reads the value, not the index.
    counting_->addItem(tr("Received + sent"), static_cast<int>(history::LimitCounting::Total));
    counting_->addItem(tr("Received only"), static_cast<int>(history::LimitCounting::Received));
    counting_->setAccessibleName(tr("The limit counts"));
    auto* billingLabel = new QLabel(tr("Billing day"), box);
    billingLabel->setBuddy(billingDay_);
    auto* limitLabel = new QLabel(tr("Data limit"), box);
    limitLabel->setBuddy(limit_);
    row->addWidget(billingLabel);
    row->addWidget(billingDay_);
    row->addSpacing(12);
    row->addWidget(limitLabel);
    row->addWidget(limit_, 1);
    row->addWidget(counting_);
    layout->addLayout(row);

    // The stored values go in before the signals are connected. Otherwise setValue() could call
    // billingDayChanged(), which saves the settings and reopens the data while graph_ doesn't
    // exist yet.
    const history::BillingSettings settings = billing();
    billingDay_->setValue(settings.billingDay.day());
    if (settings.limitBytes)
        limit_->setText(QString::fromStdString(history::limitText(*settings.limitBytes)));
    counting_->setCurrentIndex(counting_->findData(static_cast<int>(settings.counting)));
    connect(billingDay_, &QSpinBox::valueChanged, this, &UsageHistoryWindow::billingDayChanged);
    // Comes when Return is pressed or the field loses focus, so a half-typed limit isn't parsed at
    // each key.
    connect(limit_, &QLineEdit::editingFinished, this, &UsageHistoryWindow::limitEdited);
    connect(counting_, &QComboBox::activated, this, &UsageHistoryWindow::countingChosen);
    return box;
}

QWidget* UsageHistoryWindow::makeGraphControls()
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    views_ = new QTabBar(bar);
    views_->setAccessibleName(tr("View"));
    // The order of the tabs has to follow the values of UsageView, since the index is cast to it
    // here and back in showView().
    for (const QString& name : {tr("Live"), tr("Day"), tr("Month"), tr("Year")})
        views_->addTab(name);
    // Connected after the tabs are added: the first addTab() makes its tab current and signals it,
    // which would run showView() before the buttons and the graph it needs exist.
    connect(views_, &QTabBar::currentChanged, this,
            [this](int index) { showView(static_cast<graph::UsageView>(index)); });
    previousCycle_ = new QToolButton(bar);
    previousCycle_->setArrowType(Qt::LeftArrow);
    previousCycle_->setAccessibleName(tr("Previous cycle"));
    previousCycle_->setToolTip(tr("Previous cycle"));
    nextCycle_ = new QToolButton(bar);
    nextCycle_->setArrowType(Qt::RightArrow);
    nextCycle_->setAccessibleName(tr("Next cycle"));
    nextCycle_->setToolTip(tr("Next cycle"));
    cycleDates_ = new QLabel(bar);
    // Positive steps lead into the past, so the left arrow adds one and the right arrow takes one
    // away.
    connect(previousCycle_, &QToolButton::clicked, this, [this] { stepCycle(1); });
    connect(nextCycle_, &QToolButton::clicked, this, [this] { stepCycle(-1); });
    scale_ = new QComboBox(bar);
    scale_->addItems({tr("Linear"), tr("Logarithmic")});
    scale_->setAccessibleName(tr("Scale"));
    // The scale changes how the graph draws the series it has; nothing is read again.
    connect(scale_, &QComboBox::activated, this, [this] {
        graph_->setMapping(logarithmic() ? graph::Mapping::Logarithmic : graph::Mapping::Linear);
    });
    forget_ = new QPushButton(tr("Forget usage history…"), bar);
    connect(forget_, &QPushButton::clicked, this, &UsageHistoryWindow::askToForget);
    row->addWidget(views_);
    row->addWidget(previousCycle_);
    row->addWidget(cycleDates_);
    row->addWidget(nextCycle_);
    row->addStretch(1);
    row->addWidget(scale_);
    row->addWidget(forget_);
    return bar;
}

void UsageHistoryWindow::showSeries(graph::GraphSeries series)
{
    graph_->setSeries(std::move(series));
}

void UsageHistoryWindow::setBrightness(Brightness brightness)
{
    applyPopupPalette(*this, brightness);
    graph_->setTheme(themeFor(brightness));
}

const graph::GraphSeries& UsageHistoryWindow::series() const
{
    return graph_->series();
}

QTimeZone UsageHistoryWindow::zone() const
{
    // Days and cycles are cut in the zone of the recording, so that the labels agree with the
    // data; the system's zone serves when nothing can be recorded.
    return sources_.recording ? sources_.recording->places().zone : QTimeZone::systemTimeZone();
}

bool UsageHistoryWindow::logarithmic() const
{
    // Index 1 is the second item that makeGraphControls() puts in the list; reordering the items
    // would swap the scales.
    return scale_->currentIndex() == 1;
}

bool UsageHistoryWindow::seen() const
{
    // Qt counts a minimised window as visible, so both have to be asked.
    return isVisible() && !isMinimized();
}

void UsageHistoryWindow::showView(graph::UsageView view)
{
    view_ = view;
    // When the view is set from code, moving the tab would signal currentChanged and come back in
    // here, refreshing twice.
    const QSignalBlocker quiet(views_);
    views_->setCurrentIndex(static_cast<int>(view));
    refresh();
}

void UsageHistoryWindow::stepCycle(int towardsPast)
{
    // Stops at 0, the current cycle, so there is no stepping into the future. There is no bound
    // towards the past.
    cyclesBack_ = std::max(0, cyclesBack_ + towardsPast);
    refresh();
}

void UsageHistoryWindow::openData()
{
    // The old reader goes before a new one is made. A UsageHistoryData keeps the billing day it
    // was built with, so a changed day needs a new object, not just a refresh().
    data_.reset();
    if (sources_.recording) {
        const history::RecordingPlaces& places = sources_.recording->places();
        data_ = std::make_unique<UsageHistoryData>(places.database, places.zone, billing().billingDay.day());
        opening_ = data_->open();
    } else {
        opening_ = UsageHistoryData::Opening::absent;
    }
    // forget() uses the recording without asking whether there is one; the disabled button keeps
    // it from being reached without.
    forget_->setEnabled(sources_.recording != nullptr);
    // Before refresh(), because it may drop a filter whose interface is gone, and refresh()
    // queries with the filter.
    refreshInterfaces();
    refresh();
}

void UsageHistoryWindow::refresh()
{
    const bool month = view_ == graph::UsageView::month;
    previousCycle_->setVisible(month);
    nextCycle_->setVisible(month);
    cycleDates_->setVisible(month);
    nextCycle_->setEnabled(cyclesBack_ > 0);
    // The buttons above are set even when unseen; what follows reads the database and waits until
    // the window can be seen.
    if (!seen())
        return;
    // Runs for each view and without a database too, since it also shows the message that explains
    // why there is none.
    refreshTotals();
    if (view_ == graph::UsageView::live) {
        refreshLive();
        return;
    }
    if (opening_ != UsageHistoryData::Opening::opened) {
        showSeries(nothingStored(view_));
        return;
    }
    const std::int64_t now = sources_.utcNow();
    switch (view_) {
    case graph::UsageView::live:
        break;
    case graph::UsageView::day:
        showSeries(data_->day(now, filter_));
        break;
    case graph::UsageView::month: {
        // cyclesBack_ counts up into the past and cycle() counts down, hence the sign: 2 here is
        // -2 there.
        showSeries(data_->cycle(now, -cyclesBack_, filter_));
        const history::LocalCalendar calendar(zone());
        // The dates come from the series just shown, so label and bars agree; showSeries() has to
        // run first. untilUtc is exclusive: if it is midnight at the start of 15 February, one
        // second less falls on 14 February, the last day.
        cycleDates_->setText(
            dates(calendar.dateOf(series().fromUtc), calendar.dateOf(series().untilUtc - 1)));
        break;
    }
    case graph::UsageView::year:
        showSeries(data_->year(now, filter_));
        break;
    }
}

void UsageHistoryWindow::refreshLive()
{
    showSeries(sources_.live->series(sources_.utcNow()));
}

void UsageHistoryWindow::refreshTotals()
{
    // Written anew at each refresh, which clears an earlier message once the history opens.
    stored_->setText(opening_ == UsageHistoryData::Opening::opened ? QString()
                     : opening_ == UsageHistoryData::Opening::absent
                         ? tr("No usage history is stored: tick “Keep usage history” in the panel's menu "
                              "to keep it. The live view needs none.")
                         : tr("The usage history cannot be read."));
    const bool stored = opening_ == UsageHistoryData::Opening::opened;
    const std::int64_t now = sources_.utcNow();
    const history::UsageTotals today = stored ? data_->today(now, filter_) : history::UsageTotals{};
    showTotals(todayTotals_, {tr("Today received %1"), tr("Today sent %1"), tr("Today total %1")}, today);
    const history::BillingSettings settings = billing();
    const history::LocalCalendar calendar(zone());
    UsageHistoryData::CycleUsage cycle;
    if (stored) {
        cycle = data_->currentCycle(now, filter_);
    } else {
        // Without a database the cycle's dates still come from the settings, with totals of zero.
        // In this block dates is the local variable and hides the function of that name, which is
        // used again further down.
        const history::BillingCycle dates = history::cycleAt(now, calendar, settings.billingDay);
        cycle.first = dates.first;
        cycle.last = dates.last;
    }
    showTotals(cycleTotals_,
               {tr("This billing cycle received %1"), tr("This billing cycle sent %1"),
                tr("This billing cycle total %1")},
               cycle.totals);
    cycleName_->setText(tr("This billing cycle (%1)").arg(dates(cycle.first, cycle.last)));

    const history::BillingCycle range{cycle.first, cycle.last};
    const history::CycleUsage usage =
        history::cycleUsage(cycle.totals, settings, history::utcRangeOf(range, calendar), now);
    // Without a limit there is nothing to measure against, so the bar and the line below it go and
    // the rest is skipped.
    used_->setVisible(usage.limit.has_value());
    standing_->setVisible(usage.limit.has_value());
    if (!usage.limit)
        return;
    const double fraction = history::fractionUsed(usage.used, *usage.limit);
    // Usage over the limit leaves the bar full while the text keeps the true amounts: 60 GB of 50
    // GB is 1.2, cut to 1.0, so 1000 steps.
    used_->setValue(static_cast<int>(std::min(1.0, fraction) * kFractionSteps));
    used_->setFormat(tr("%1 of %2").arg(amount(usage.used), amount(*usage.limit)));
    const int left = history::daysLeft(range, calendar.dateOf(now));
    const QString days = left == 1 ? tr("1 day left") : tr("%1 days left").arg(left);
    // A pace isn't given in all cases; without one the line shows just the days left.
    standing_->setText(
        usage.pace ? tr("%1 · at this pace %2 by the cycle's end").arg(days, amount(*usage.pace)) : days);
}

void UsageHistoryWindow::refreshInterfaces()
{
    const QSignalBlocker quiet(interfaces_);
    interfaces_->clear();
    interfaces_->addItem(tr("Counted interfaces"));
    if (opening_ == UsageHistoryData::Opening::opened) {
        for (const history::InterfaceIdentity& interface : data_->interfaces())
            interfaces_->addItem(QString::fromStdString(interface.name),
                                 QString::fromStdString(interface.key()));
    }
    // The choice is found again by its key, as positions may change when the list is refilled. One
    // key is enough to look for, since chooseInterface() sets one at most.
    const int chosen =
        filter_.keys.empty() ? 0 : interfaces_->findData(QString::fromStdString(filter_.keys[0]));
    // The chosen interface is no longer in the list: findData() gives -1, and the window falls
    // back to all counted interfaces, item 0.
    if (chosen < 0)
        filter_ = {};
    interfaces_->setCurrentIndex(std::max(0, chosen));
}

void UsageHistoryWindow::chooseInterface(int index)
{
    // The first item was added without data, so its key is invalid and gives the empty filter,
    // which means all counted interfaces.
    const QVariant key = interfaces_->itemData(index);
    filter_ =
        key.isValid() ? history::InterfaceFilter{{key.toString().toStdString()}} : history::InterfaceFilter{};
    refresh();
}

history::BillingSettings UsageHistoryWindow::billing() const
{
    // Read from the store at each call, so an edit starts from the current settings, changes one
    // field and leaves the others as they are.
    return sources_.settings->values().billing;
}

void UsageHistoryWindow::billingDayChanged(int day)
{
    const std::optional<history::BillingDay> billingDay = history::BillingDay::of(day);
    // The spin box already keeps to the allowed range; this covers a day that BillingDay still
    // refuses, and saves nothing.
    if (!billingDay)
        return;
    history::BillingSettings billing = this->billing();
    billing.billingDay = *billingDay;
    sources_.settings->setBilling(billing);
    // The cycles are the new day's from now on, past ones too.
    openData();
}

void UsageHistoryWindow::limitEdited()
{
    const QString text = limit_->text().trimmed();
    // An emptied field removes the limit, and the refresh then hides the bar and its line.
    if (text.isEmpty()) {
        limit_->setStyleSheet({});
        history::BillingSettings billing = this->billing();
        billing.limitBytes.reset();
        sources_.settings->setBilling(billing);
        refresh();
        return;
    }
    const std::optional<std::uint64_t> bytes = history::parseLimit(text.toStdString());
    if (!bytes) {
        // Left as typed to be put right; the limit kept is the one before.
        limit_->setToolTip(tr("A limit is a number and a unit: 50 GB, 500 MB, 1.5 TB"));
        return;
    }
    limit_->setToolTip({});
    // Shows the limit in its standard form, as it will read when the window is next opened.
    // setText() doesn't raise editingFinished, so this doesn't call itself again.
    limit_->setText(QString::fromStdString(history::limitText(*bytes)));
    history::BillingSettings billing = this->billing();
    billing.limitBytes = bytes;
    sources_.settings->setBilling(billing);
    refresh();
}

void UsageHistoryWindow::countingChosen(int index)
{
    const auto counting = static_cast<history::LimitCounting>(counting_->itemData(index).toInt());
    history::BillingSettings billing = this->billing();
    billing.counting = counting;
    sources_.settings->setBilling(billing);
    // A refresh is enough here: the counting decides how the totals are held against the limit,
    // not what is read, and data_ doesn't keep it.
    refresh();
}

void UsageHistoryWindow::askToForget()
{
    // Made at the first request and kept as a child of the window, so the button is connected once
    // and one answer can't call forget() several times.
    if (!confirmForget_) {
        confirmForget_ =
            new QMessageBox(QMessageBox::Warning, tr("Forget usage history"),
                            tr("Delete all of the usage history kept so far? This cannot be undone."),
                            QMessageBox::Cancel, this);
        QPushButton* confirm = confirmForget_->addButton(tr("Forget"), QMessageBox::DestructiveRole);
        // Return chooses Cancel, so a stray key press deletes nothing.
        confirmForget_->setDefaultButton(QMessageBox::Cancel);
        confirmForget_->setWindowModality(Qt::WindowModal);
        connect(confirmForget_, &QMessageBox::buttonClicked, this, [this, confirm](QAbstractButton* button) {
            if (button == confirm)
                forget();
        });
    }
    // Returns at once without waiting for the answer, which arrives through buttonClicked; a
    // button other than confirm changes nothing.
    confirmForget_->open();
}

void UsageHistoryWindow::forget()
{
    // Closed first: the database is deleted under no reader.
    data_.reset();
    opening_ = UsageHistoryData::Opening::absent;
    const bool forgotten = sources_.recording->forget();
    // Opened again whether or not the deletion worked, so the window shows what is there now.
    openData();
    // After openData(), whose refresh writes its own text into this label and would replace the
    // message.
    if (!forgotten)
        stored_->setText(tr("The usage history could not be deleted."));
    // The local bool forgotten hides the signal of that name, so this-> is needed to reach it.
    emit this->forgotten();
}

void UsageHistoryWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Nothing is read or drawn while minimised: coming back catches up at once.
    if (event->type() == QEvent::WindowStateChange && seen())
        refresh();
}

void UsageHistoryWindow::showEvent(QShowEvent* event)
{
    // The window counts as visible by now, so the refresh that the constructor had to cut short
    // goes through and reads the first figures.
    QWidget::showEvent(event);
    // A history kept since the window opened has a database now.
    if (opening_ == UsageHistoryData::Opening::opened)
        refresh();
    else
        openData();
}

void UsageHistoryWindow::closeEvent(QCloseEvent* event)
{
    // While maximised or full screen, size() is about the screen's; the size to restore to is
    // saved instead, so that the next window doesn't open screen-sized.
    const bool framed = isMaximized() || isFullScreen();
    sources_.settings->setHistoryWindowSize(framed ? normalGeometry().size() : size());
    QWidget::closeEvent(event);
}

} // namespace pellora
