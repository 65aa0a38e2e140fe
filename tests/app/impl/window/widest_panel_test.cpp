#include "app/impl/window/widest_panel.h"

#include "app/core/sampling/throughput_rates.h"
#include "app/impl/meter/meter_view.h"
#include "app/impl/theme/app_theme.h"

#include "tests/support/fake_clock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pellora {
namespace {

// The panel the meter lays out with both readouts at rate.
QSizeF panelAt(MeterView& view, const QFont& body, double rate)
{
    view.apply({false, {rate, rate}, body});
    return view.layout().panel.size();
}

// The widest panel is one the meter shows, and none it shows for the longest readouts is wider:
// the four-digit numbers of each unit, 1024.0 from the last rate short of the next unit, and the
// gigabytes up to the ceiling.
TEST(WidestPanelSize, IsTheWidestPanelTheMeterLaysOut)
{
    for (const QFont& body : {bodyFont(), QFont(QStringLiteral("DejaVu Serif"))}) {
        SCOPED_TRACE(body.family().toStdString());
        testing::FakeClock clock;
        MeterView view(clock);
        QSizeF widestShown;
        const auto show = [&](double rate) {
            const QSizeF panel = panelAt(view, body, rate);
            if (panel.width() > widestShown.width())
                widestShown = panel;
        };
        for (const double scale : {1.0, 1024.0, 1048576.0}) {
            for (int tenths = 9990; tenths < 10240; ++tenths)
                show(scale * tenths / 10);
            show(std::nextafter(scale * 1024, 0.0));
        }
        for (int tenths = 10; tenths <= 50; ++tenths)
            show(1073741824.0 * tenths / 10);
        show(kRateCeiling);

        const QSizeF widest = widestPanelSize(body);
        EXPECT_EQ(widest, widestShown);
        EXPECT_GT(widest.width(), panelAt(view, body, 0).width());
    }
}

} // namespace
} // namespace pellora
