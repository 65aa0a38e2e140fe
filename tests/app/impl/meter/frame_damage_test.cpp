#include "app/impl/meter/frame_damage.h"

#include "app/impl/meter/meter_view.h"
#include "app/impl/theme/app_theme.h"

#include "tests/support/fake_clock.h"
#include "tests/support/meter_images.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <tuple>

namespace pellora {
namespace {

using testing::FakeClock;
using testing::renderMeter;

constexpr double kMebi = 1048576;

// Rates a rebuild hands over, then the rates the next one hands over while the first animations
// still run, at a scale.
using DamageCase = std::tuple<double, ThroughputRates, ThroughputRates>;

class FrameDamage : public ::testing::TestWithParam<DamageCase>
{
};

// Paints the frame at nowMs over screen only inside damage, as a translucent window's backing store
// repaints it: cleared, then painted as the paint event does.
void repaint(QImage& screen, MeterView& view, const QRegion& damage, std::int64_t nowMs)
{
    QPainter painter(&screen);
    painter.setClipRegion(damage);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(screen.rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    view.paintFrame(painter, nowMs, damage.boundingRect());
}

// A frame painted over the previous one only where frameDamage says is the frame painted whole. The
// first rates are replaced while their animations still run; frames come at uneven intervals, so
// fill edges and dot bytes move by one step or by several between two frames, and the fills reach
// empty and full and the dots cross the glow threshold both ways.
TEST_P(FrameDamage, RepaintingTheDamageGivesTheWholeNextFrame)
{
    constexpr std::int64_t kRetargetAfter = 600;
    const auto [ratio, first, second] = GetParam();
    FakeClock clock;
    MeterView view(clock);
    view.apply({true, first, bodyFont()});
    const std::int64_t retargetAt = clock.nowMs() + kRetargetAfter;
    const std::int64_t end = retargetAt + MeterView::kFillDurationMs + 100;
    std::int64_t painted = clock.nowMs();
    QImage screen = renderMeter(view, ratio, painted);
    int damagedFrames = 0;
    for (std::int64_t step = 5; painted < end; step = step % 53 + 4) {
        if (painted < retargetAt && painted + step >= retargetAt) {
            // A rebuild with new texts repaints the whole panel.
            clock.advance(retargetAt - clock.nowMs());
            view.apply({true, second, bodyFont()});
            painted = retargetAt;
            screen = renderMeter(view, ratio, painted);
            continue;
        }
        const std::int64_t next = painted + step;
        const QRegion damage = frameDamage(view.layout(), visibleFrame(view.frameAt(painted), ratio),
                                           visibleFrame(view.frameAt(next), ratio), ratio);
        damagedFrames += damage.isEmpty() ? 0 : 1;
        repaint(screen, view, damage, next);
        ASSERT_EQ(screen, renderMeter(view, ratio, next)) << "from " << painted << " ms to " << next << " ms";
        painted = next;
    }
    EXPECT_GT(damagedFrames, 20);
}

INSTANTIATE_TEST_SUITE_P(Animations, FrameDamage,
                         ::testing::Combine(::testing::Values(1.0, 1.25, 1.5, 2.0),
                                            ::testing::Values(ThroughputRates{5 * kMebi, 20 * kMebi}),
                                            ::testing::Values(ThroughputRates{0, 3 * kMebi},
                                                              ThroughputRates{12 * kMebi, 512})),
                         [](const ::testing::TestParamInfo<DamageCase>& info) {
                             return "Case" + std::to_string(info.index) + "AtScale" +
                                    std::to_string(static_cast<int>(std::get<0>(info.param) * 100));
                         });

} // namespace
} // namespace pellora
