#pragma once

#include "app/core/meter/implicit_animation.h"
#include "app/core/meter/readout.h"
#include "app/core/meter/visible_frame.h"
#include "app/core/sampling/throughput_rates.h"
#include "app/impl/meter/glow_sprite.h"
#include "app/impl/meter/meter_fonts.h"
#include "app/impl/meter/meter_painter.h"
#include "app/impl/meter/panel_background.h"

#include <QTimer>
#include <QWidget>

#include <optional>

namespace pellora {

class MonotonicClock;

// What the meter shows, as one rebuild hands it over.
struct MeterModel
{
    bool dark = false;
    ThroughputRates rates;
    QFont bodyFont;
};

// The panel on screen: lays out its texts, runs the dot and wordmark animations and paints.
// Its size is the panel's, so its top-left corner stays where its parent put it.
class MeterView final : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::int64_t kDotDurationMs = 800;
    static constexpr std::int64_t kFillDurationMs = 1200;

    explicit MeterView(const MonotonicClock& clock, QWidget* parent = nullptr);

    // Hands every animation its target again; only a changed target restarts one.
    void apply(const MeterModel& model);

    // The frame the meter shows at nowMs.
    MeterFrame frameAt(std::int64_t nowMs) const;
    const PanelLayout& layout() const { return frame_.layout; }
    // What assistive technology reads for a readout, such as "Download 1.5 KB/s".
    QString readoutName(Readout readout) const;
    // The readout's dot, number and unit together, in widget coordinates.
    QRect readoutRect(Readout readout) const;
    // The panel's details, computed only when asked for (a tooltip, assistive technology) by
    // detailsRequested's receivers; empty without one.
    QString details();

    // Paints the frame at nowMs into painter, for the widget and for offscreen renders alike, and
    // returns what of it is visible. Given dirty, only what lies in it is painted.
    VisibleFrame paintFrame(QPainter& painter, std::int64_t nowMs,
                            const std::optional<QRectF>& dirty = std::nullopt);

    QSize sizeHint() const override;

signals:
    // Emitted whenever the details are asked for; a receiver writes them into *details.
    void detailsRequested(QString* details);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void onFrame();
    void scheduleNextFrame(std::int64_t nowMs);
    void relayout(const MeterModel& model, const PerReadout<ReadoutFrame>& texts);
    void announceNameChanges(const PerReadout<QString>& before);

    // A readout's dot and wordmark half, each easing toward its target.
    struct ReadoutMotion
    {
        ImplicitAnimation dot{0, kDotDurationMs};
        ImplicitAnimation fill{0, kFillDurationMs};
    };

    const MonotonicClock& clock_;
    MeterFonts fonts_;
    MeterFrame frame_;
    // Unset until the first rebuild hands over a font.
    std::optional<QFont> bodyFont_;
    PerReadout<TextExtent> wordmarkExtents_;
    PerReadout<ReadoutMotion> motion_;
    // The texts of frame_ and the wordmark, shaped in fonts_.
    PerReadout<ReadoutLines> lines_;
    PerReadout<GlowSprite> glows_;
    PanelBackground background_;
    // What the last paint put on screen, so frames that would change nothing are skipped.
    VisibleFrame painted_;
    QTimer frameClock_;
};

} // namespace pellora
