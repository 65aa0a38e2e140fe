/*
 * Shows the download and upload rates on a small panel and keeps repaints small while it animates.
 * apply() turns a model into animation targets, and into new texts and a new layout when the
 * strings, theme or font differ. paintEvent() draws frame_ with the animated values of that moment
 * and notes in painted_ what could be seen. Between models a single-shot timer runs onFrame(),
 * which compares the coming frame with painted_, asks for the damaged areas and sets the timer
 * again, until no visible step is left.
 */
#include "app/meter/meter_view.h"

#include "app/core/monotonic_clock.h"
#include "app/meter/meter_accessible.h"
#include "app/meter/rate_format.h"
#include "app/meter/wordmark.h"

#include <QAccessible>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace pellora {
namespace {

// Frames come no closer together than a 60 Hz display shows them.
constexpr std::int64_t kMinFrameIntervalMs = 16;

// The limit itself still counts as quiet: 1024 bytes per second gives 0.2, 1025 gives 1.0.
double dotTarget(double bytesPerSecond)
{
    return bytesPerSecond > 1024 ? 1.0 : 0.2;
}

// The length is passed along because a string_view need not end in a null character.
QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The intensity of 0 only fills the place: frameAt() puts in the animated value for each frame.
ReadoutFrame readoutTexts(double bytesPerSecond)
{
    return {QString::fromStdString(formatValue(bytesPerSecond)), toQString(unitFor(bytesPerSecond)), 0};
}

} // namespace

MeterView::MeterView(const MonotonicClock& clock, QWidget* parent)
    : QWidget(parent), clock_(clock), fonts_(MeterFonts::fromBody(QFont()))
{
    setAttribute(Qt::WA_TranslucentBackground);
    installMeterAccessibility();
    setAccessibleName(tr("Network throughput"));
    frameClock_.setTimerType(Qt::PreciseTimer);
    // Each frame works out its own delay in scheduleNextFrame(), so the timer must not repeat by
    // itself.
    frameClock_.setSingleShot(true);
    connect(&frameClock_, &QTimer::timeout, this, &MeterView::onFrame);
}

void MeterView::apply(const MeterModel& model)
{
    // One reading serves all four animations and the schedule, so they share the same starting
    // moment.
    const std::int64_t now = clock_.nowMs();
    downloadDot_.retarget(dotTarget(model.rates.download), now);
    uploadDot_.retarget(dotTarget(model.rates.upload), now);
    downloadFill_.retarget(wordmarkFill(model.rates.download), now);
    uploadFill_.retarget(wordmarkFill(model.rates.upload), now);

    const ReadoutFrame download = readoutTexts(model.rates.download);
    const ReadoutFrame upload = readoutTexts(model.rates.upload);
    // Compared as texts, not as rates: a change too small to alter the written number or unit
    // costs no new layout, while the dots and the fills still get their new targets above.
    const bool unchanged = model.dark == frame_.dark && bodyFont_ == model.bodyFont &&
                           download.number == frame_.download.number && download.unit == frame_.download.unit &&
                           upload.number == frame_.upload.number && upload.unit == frame_.upload.unit;
    if (!unchanged) {
        // The old names have to be read before relayout() replaces the texts they are made from.
        const QString downloadBefore = readoutName(Readout::Download);
        const QString uploadBefore = readoutName(Readout::Upload);
        relayout(model, download, upload);
        announceNameChanges(downloadBefore, uploadBefore);
    }
    // Needed even with unchanged texts, since the new targets may have set an animation going.
    scheduleNextFrame(now);
}

void MeterView::relayout(const MeterModel& model, const ReadoutFrame& download, const ReadoutFrame& upload)
{
    // The wordmark's labels only change size with the font.
    if (bodyFont_ != model.bodyFont) {
        bodyFont_ = model.bodyFont;
        fonts_ = MeterFonts::fromBody(model.bodyFont);
        wordmarkExtents_ = {fonts_.measureLabel(kWordmarkFirst), fonts_.measureLabel(kWordmarkSecond)};
    }
    frame_.dark = model.dark;
    frame_.download = download;
    frame_.upload = upload;
    frame_.layout = layoutPanel({fonts_.measureNumber(frame_.download.number), fonts_.measureUnit(frame_.download.unit)},
                                {fonts_.measureNumber(frame_.upload.number), fonts_.measureUnit(frame_.upload.unit)},
                                wordmarkExtents_);

    // Rounded up to whole pixels, so that a layout 120.2 wide gets 121 and loses nothing at its
    // edge.
    const QSize panelSize(static_cast<int>(std::ceil(frame_.layout.panel.width)),
                          static_cast<int>(std::ceil(frame_.layout.panel.height)));
    if (size() != panelSize) {
        setFixedSize(panelSize);
        updateGeometry();
    }
    update();
}

// Works on a copy: frame_ keeps the texts and the layout, and the animated values are worked out
// anew for the given time.
MeterFrame MeterView::frameAt(std::int64_t nowMs) const
{
    MeterFrame frame = frame_;
    frame.download.dotIntensity = downloadDot_.valueAt(nowMs);
    frame.upload.dotIntensity = uploadDot_.valueAt(nowMs);
    frame.downloadFill = downloadFill_.valueAt(nowMs);
    frame.uploadFill = uploadFill_.valueAt(nowMs);
    return frame;
}

VisibleFrame MeterView::paintFrame(QPainter& painter, std::int64_t nowMs)
{
    const MeterFrame frame = frameAt(nowMs);
    paintMeter(painter, frame, fonts_, {downloadGlow_, uploadGlow_, background_});
    return visibleFrame(frame, painter.device()->devicePixelRatioF());
}

QString MeterView::readoutName(Readout readout) const
{
    const bool download = readout == Readout::Download;
    const ReadoutFrame& texts = download ? frame_.download : frame_.upload;
    // Before the first apply() there are no texts and so no name. The first texts then count as a
    // change of name and are announced.
    if (texts.number.isEmpty())
        return {};
    // Each direction has a whole phrase of its own, so a translation can order the words freely.
    return (download ? tr("Download %1 %2") : tr("Upload %1 %2")).arg(texts.number, texts.unit);
}

QRect MeterView::readoutRect(Readout readout) const
{
    const ReadoutLayout& parts = readout == Readout::Download ? frame_.layout.download : frame_.layout.upload;
    const auto toRect = [](const Box& box) { return QRectF(box.x, box.y, box.width, box.height); };
    return toRect(parts.dot).united(toRect(parts.number)).united(toRect(parts.unit)).toAlignedRect();
}

void MeterView::announceNameChanges(const QString& downloadBefore, const QString& uploadBefore)
{
    const std::array<std::pair<Readout, QString>, 2> before{{{Readout::Download, downloadBefore},
                                                             {Readout::Upload, uploadBefore}}};
    // The place in the array doubles as the child number sent with the event: 0 for download, 1
    // for upload.
    for (int child = 0; child < static_cast<int>(before.size()); ++child) {
        const auto& [readout, name] = before[static_cast<std::size_t>(child)];
        if (readoutName(readout) == name)
            continue;
        QAccessibleEvent event(this, QAccessible::NameChanged);
        event.setChild(child);
        QAccessible::updateAccessibility(&event);
    }
}

QSize MeterView::sizeHint() const
{
    return size();
}

void MeterView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The clock is read while painting, so a late paint shows the values of its own moment, and
    // painted_ holds what onFrame() has to compare with.
    painted_ = paintFrame(painter, clock_.nowMs());
}

void MeterView::onFrame()
{
    const std::int64_t now = clock_.nowMs();
    const VisibleFrame next = visibleFrame(frameAt(now), devicePixelRatioF());
    // With nothing visible changed no repaint is asked for, but the schedule below goes on.
    if (next != painted_)
        update(damage(next));
    scheduleNextFrame(now);
}

void MeterView::scheduleNextFrame(std::int64_t nowMs)
{
    // The next frame comes when the first animated part would next change a pixel, not at a fixed rate.
    const double ratio = devicePixelRatioF();
    std::optional<std::int64_t> next;
    // Keeps the earliest time at which a part reaches its next visible step. A part without such a
    // step, or whose animation has finished, does not count.
    const auto consider = [&](const ImplicitAnimation& animation, std::optional<double> step) {
        if (!step || !animation.isRunningAt(nowMs))
            return;
        if (const auto at = animation.timeReaching(*step); at && (!next || *at < *next))
            next = at;
    };
    consider(downloadDot_, nextDotStep(downloadDot_.valueAt(nowMs), downloadDot_.target()));
    consider(uploadDot_, nextDotStep(uploadDot_.valueAt(nowMs), uploadDot_.target()));
    consider(downloadFill_, nextFillStep(frame_.layout.wordmarkFirst, downloadFill_.valueAt(nowMs),
                                         downloadFill_.target(), ratio));
    consider(uploadFill_, nextFillStep(frame_.layout.wordmarkSecond, uploadFill_.valueAt(nowMs),
                                       uploadFill_.target(), ratio));
    // The timer rests until apply() sets new targets and schedules again.
    if (!next) {
        frameClock_.stop();
        return;
    }
    // A step due in 5 ms waits for 16, one due in 40 ms waits the full 40.
    frameClock_.start(static_cast<int>(std::max(kMinFrameIntervalMs, *next - nowMs)));
}

// Covers the dots and the wordmark halves, the parts that animate. Changed texts need no area
// here, as relayout() repaints the whole panel.
QRegion MeterView::damage(const VisibleFrame& next) const
{
    const PanelLayout& layout = frame_.layout;
    const double ratio = devicePixelRatioF();
    // The same rectangle that places the glow in painting, so a glow that appears or goes is
    // repainted with its dot.
    const auto dotArea = [ratio](const Box& dot) { return GlowSprite::rectAround(dot, ratio).toAlignedRect(); };
    // Glyphs may reach a little beyond their layout box.
    const auto labelArea = [](const Box& box) {
        return QRectF(box.x, box.y, box.width, box.height).adjusted(-2, -2, 2, 2).toAlignedRect();
    };
    QRegion region;
    if (next.downloadDotAlpha != painted_.downloadDotAlpha || next.downloadGlow != painted_.downloadGlow)
        region += dotArea(layout.download.dot);
    if (next.uploadDotAlpha != painted_.uploadDotAlpha || next.uploadGlow != painted_.uploadGlow)
        region += dotArea(layout.upload.dot);
    if (next.downloadFillEdge != painted_.downloadFillEdge)
        region += labelArea(layout.wordmarkFirst);
    if (next.uploadFillEdge != painted_.uploadFillEdge)
        region += labelArea(layout.wordmarkSecond);
    return region;
}

// Goes by the animations and not by frameClock_, which stops as soon as no visible step is left.
bool MeterView::isAnimating() const
{
    return anyAnimationRunning(clock_.nowMs());
}

bool MeterView::anyAnimationRunning(std::int64_t nowMs) const
{
    return downloadDot_.isRunningAt(nowMs) || uploadDot_.isRunningAt(nowMs) || downloadFill_.isRunningAt(nowMs) ||
           uploadFill_.isRunningAt(nowMs);
}

} // namespace pellora
