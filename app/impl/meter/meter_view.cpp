/*
 * Turns each new set of rates into shaped texts, a panel size and animation targets, then repaints
 * as the animations visibly move. frame_ holds the texts, layout and appearance, while the dot and
 * fill values are worked out from motion_ for a given time. A changed text, font or appearance
 * goes through relayout and repaints the whole widget. The timer's frames are compared with
 * painted_ instead, and just the difference is repainted. Both paths end by arming the timer again
 * or stopping it.
 */
#include "app/impl/meter/meter_view.h"

#include "app/core/meter/frame_time.h"
#include "app/core/meter/rate_format.h"
#include "app/core/monotonic_clock.h"
#include "app/impl/meter/frame_damage.h"
#include "app/impl/meter/meter_accessible.h"
#include "app/impl/meter/wordmark.h"

#include <QAccessible>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

namespace pellora {
namespace {

// At 1024 bytes per second or less the target is a dim 0.2; at 1025 it is 1.0. The animation it is
// handed to eases the jump.
double dotTarget(double bytesPerSecond)
{
    return bytesPerSecond > 1024 ? 1.0 : 0.2;
}

QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

ReadoutFrame readoutTexts(double bytesPerSecond)
{
    return {QString::fromStdString(formatValue(bytesPerSecond)), toQString(unitFor(bytesPerSecond))};
}

double rateOf(const ThroughputRates& rates, Readout readout)
{
    return readout == Readout::Download ? rates.download : rates.upload;
}

} // namespace

MeterView::MeterView(const MonotonicClock& clock, QWidget* parent)
    : QWidget(parent), clock_(clock), fonts_(MeterFonts::fromBody(QFont()))
{
    setAttribute(Qt::WA_TranslucentBackground);
    installMeterAccessibility();
    setAccessibleName(tr("Network throughput"));
    frameClock_.setTimerType(Qt::PreciseTimer);
    // One shot at a time: scheduleNextFrame works out a new delay after each frame, as the steps
    // need not be evenly spaced.
    frameClock_.setSingleShot(true);
    connect(&frameClock_, &QTimer::timeout, this, &MeterView::onFrame);
}

void MeterView::apply(const MeterModel& model)
{
    const std::int64_t now = clock_.nowMs();
    PerReadout<ReadoutFrame> texts;
    for (const Readout readout : kReadouts) {
        const double rate = rateOf(model.rates, readout);
        // Set whether or not the texts change, as the check below covers only the layout: a rate
        // of 5242880 gives a fill target of 0.5 either way.
        motion_[readout].dot.retarget(dotTarget(rate), now);
        motion_[readout].fill.retarget(wordmarkFill(rate), now);
        texts[readout] = readoutTexts(rate);
    }
    const auto sameTexts = [&](Readout readout) {
        return texts[readout].number == frame_.readouts[readout].number &&
               texts[readout].unit == frame_.readouts[readout].unit;
    };
    // bodyFont_ is empty before the first call, and an empty optional equals no font, so the first
    // call always lays out.
    const bool unchanged =
        model.dark == frame_.dark && bodyFont_ == model.bodyFont && std::ranges::all_of(kReadouts, sameTexts);
    if (!unchanged) {
        // Names are built from frame_, which relayout overwrites, so the old ones must be taken
        // first.
        PerReadout<QString> namesBefore;
        for (const Readout readout : kReadouts)
            namesBefore[readout] = readoutName(readout);
        relayout(model, texts);
        announceNameChanges(namesBefore);
    }
    // Comes after relayout because the fill's steps depend on the wordmark's place in the new
    // layout.
    scheduleNextFrame(now);
}

void MeterView::relayout(const MeterModel& model, const PerReadout<ReadoutFrame>& texts)
{
    // The wordmark's labels only change size with the font.
    const bool fontChanged = bodyFont_ != model.bodyFont;
    // fonts_ has to be replaced before any line is shaped or measured below, or the new layout
    // would rest on the old font's sizes.
    if (fontChanged) {
        bodyFont_ = model.bodyFont;
        fonts_ = MeterFonts::fromBody(model.bodyFont);
        lines_[Readout::Download].wordmark = ShapedLine(kWordmarkFirst, fonts_.label);
        lines_[Readout::Upload].wordmark = ShapedLine(kWordmarkSecond, fonts_.label);
        for (const Readout readout : kReadouts)
            wordmarkExtents_[readout] = fonts_.labelExtent(lines_[readout].wordmark);
    }
    frame_.dark = model.dark;
    PerReadout<ReadoutExtents> extents;
    for (const Readout readout : kReadouts) {
        const ReadoutFrame& parts = texts[readout];
        frame_.readouts[readout] = parts;
        // Only a text that changed is shaped again, and measured from its shaped line.
        ReadoutLines& lines = lines_[readout];
        if (fontChanged || lines.number.text() != parts.number)
            lines.number = ShapedLine(parts.number, fonts_.number);
        if (fontChanged || lines.unit.text() != parts.unit)
            lines.unit = ShapedLine(parts.unit, fonts_.unit);
        extents[readout] = {fonts_.numberExtent(lines.number), fonts_.unitExtent(lines.unit)};
    }
    frame_.layout = layoutPanel(extents, wordmarkExtents_);

    // Rounded up so a fractional panel is not cut off: 180.25 wide gives a widget 181 wide.
    const QSize panelSize(static_cast<int>(std::ceil(frame_.layout.panel.width())),
                          static_cast<int>(std::ceil(frame_.layout.panel.height())));
    if (size() != panelSize) {
        setFixedSize(panelSize);
        updateGeometry();
    }
    update();
}

MeterFrame MeterView::frameAt(std::int64_t nowMs) const
{
    MeterFrame frame = frame_;
    for (const Readout readout : kReadouts) {
        frame.readouts[readout].dotIntensity = motion_[readout].dot.valueAt(nowMs);
        frame.readouts[readout].fill = motion_[readout].fill.valueAt(nowMs);
    }
    return frame;
}

VisibleFrame MeterView::paintFrame(QPainter& painter, std::int64_t nowMs, const std::optional<QRectF>& dirty)
{
    const MeterFrame frame = frameAt(nowMs);
    paintMeter(painter, frame, {lines_, glows_, background_}, dirty);
    // Uses the scale of the device painted on, which for an offscreen image may differ from the
    // widget's. The result is returned, not stored, so such renders leave painted_ alone.
    return visibleFrame(frame, painter.device()->devicePixelRatioF());
}

QString MeterView::readoutName(Readout readout) const
{
    const ReadoutFrame& texts = frame_.readouts[readout];
    if (texts.number.isEmpty())
        return {};
    return (readout == Readout::Download ? tr("Download %1 %2") : tr("Upload %1 %2"))
        .arg(texts.number, texts.unit);
}

QRect MeterView::readoutRect(Readout readout) const
{
    const ReadoutLayout& parts = frame_.layout.readouts[readout];
    return parts.dot.united(parts.number).united(parts.unit).toAlignedRect();
}

void MeterView::announceNameChanges(const PerReadout<QString>& before)
{
    for (std::size_t child = 0; child < kReadouts.size(); ++child) {
        if (readoutName(kReadouts[child]) == before[kReadouts[child]])
            continue;
        // Sent once frame_ holds the new texts, so a reader that asks back gets the new name. The
        // child number is the readout's place in kReadouts.
        QAccessibleEvent event(this, QAccessible::NameChanged);
        event.setChild(static_cast<int>(child));
        QAccessible::updateAccessibility(&event);
    }
}

QString MeterView::details()
{
    QString details;
    // Receivers get a pointer to a local, so they must be connected directly: a queued one would
    // run after it is gone.
    emit detailsRequested(&details);
    return details;
}

QSize MeterView::sizeHint() const
{
    return size();
}

void MeterView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painted_ = paintFrame(painter, clock_.nowMs(), event->rect());
}

void MeterView::onFrame()
{
    const std::int64_t now = clock_.nowMs();
    const double ratio = devicePixelRatioF();
    const VisibleFrame next = visibleFrame(frameAt(now), ratio);
    if (next != painted_)
        update(frameDamage(frame_.layout, painted_, next, ratio));
    scheduleNextFrame(now);
}

void MeterView::scheduleNextFrame(std::int64_t nowMs)
{
    // The next frame comes when animated parts would next change a pixel, not at a fixed rate.
    const double ratio = devicePixelRatioF();
    // Two slots a readout, one for each consider call in the loop, so stepCount cannot run past
    // the end.
    std::array<std::int64_t, 2 * kReadouts.size()> steps{};
    std::size_t stepCount = 0;
    const auto consider = [&](const ImplicitAnimation& animation, std::optional<double> step) {
        if (!step || !animation.isRunningAt(nowMs))
            return;
        if (const auto at = animation.timeReaching(*step))
            steps[stepCount++] = *at;
    };
    for (const Readout readout : kReadouts) {
        const ReadoutMotion& motion = motion_[readout];
        consider(motion.dot, nextDotStep(motion.dot.valueAt(nowMs), motion.dot.target()));
        consider(motion.fill, nextFillStep(frame_.layout.wordmark[readout], motion.fill.valueAt(nowMs),
                                           motion.fill.target(), ratio));
    }
    const std::optional<std::int64_t> next = nextFrameTime(std::span(steps.data(), stepCount), nowMs);
    if (!next) {
        // Cancels a shot still pending from an earlier call; the timer then rests until the next
        // apply.
        frameClock_.stop();
        return;
    }
    // Starting a running timer replaces its deadline. With nowMs at 1000 and the next step at
    // 1040, it fires in 40 ms.
    frameClock_.start(static_cast<int>(*next - nowMs));
}

} // namespace pellora
