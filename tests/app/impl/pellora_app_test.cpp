/*
 * Builds the app's widget tree on fakes and checks how its parts work together: where the meter
 * sits, when a change of brightness reaches it, how the panel grows with its text, and when it
 * gets to control a window. PelloraApp::build() returns the root, and the meter is looked up
 * beneath it. The growth test moves time and completes reads by hand, while the others use a
 * SteadyClock. Changes that arrive through the event loop are waited for before they are checked.
 */
#include "app/impl/meter/meter_view.h"
#include "app/impl/pellora_app.h"
#include "app/impl/pellora_widget.h"
#include "app/impl/theme/themed_application.h"
#include "app/impl/window/panel_interaction.h"

#include "tests/support/fake_appearance.h"
#include "tests/support/fake_counter_source.h"
#include "tests/support/fake_meter_services.h"
#include "tests/support/fake_window_facility.h"

#include <QElapsedTimer>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace pellora {
namespace {

using testing::FakeAppearance;
using testing::FakeCounterSource;
using testing::FakeMeterServices;

struct App
{
    std::shared_ptr<FakeAppearance> appearance = std::make_shared<FakeAppearance>(Brightness::Light);
    std::shared_ptr<SteadyClock> clock = std::make_shared<SteadyClock>();
    std::shared_ptr<FakeCounterSource> source = std::make_shared<FakeCounterSource>();
    // Members are initialised in order, so root comes after the three it is built from, and it is
    // destroyed before them.
    std::unique_ptr<QWidget> root = PelloraApp(false, {clock, source}, appearance).build();

    PelloraWidget& meter() const { return *root->findChild<PelloraWidget*>(); }
    // The cast is unchecked and relies on build() returning a ThemedApplication as the root.
    ThemedApplication& themed() const { return static_cast<ThemedApplication&>(*root); }
};

TEST(PelloraApp, MeterSitsAtTheTopLeftOfATransparentPage)
{
    App app;
    app.root->resize(420, 90);
    app.root->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(app.meter().mapTo(app.root.get(), QPoint(0, 0)), QPoint(0, 0));
    EXPECT_EQ(app.meter().size(), app.meter().view().size());
    EXPECT_LT(app.meter().width(), 420);
    EXPECT_EQ(QLocale().name(), QStringLiteral("en_US"));

    QImage image(app.root->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Leaving out DrawWindowBackground keeps the root's own backdrop from being painted, so any
    // opacity comes from its children.
    app.root->render(&image, {}, {}, QWidget::DrawChildren);
    // Beyond the panel the window stays fully transparent.
    EXPECT_EQ(image.pixelColor(image.width() - 2, image.height() - 2).alpha(), 0);
    // A point inside the panel has to be painted, or an entirely empty image would pass the check
    // above.
    EXPECT_GT(image.pixelColor(app.meter().width() / 2, 4).alpha(), 0);
}

TEST(PelloraApp, AppearanceFlipsTheMeterAtTheTransitionMidpoint)
{
    App app;
    ASSERT_FALSE(app.themed().activeTheme().isDark());
    QElapsedTimer sinceSwitch;
    sinceSwitch.start();
    app.appearance->switchTo(Brightness::Dark);
    // The switch must not take effect at once: the theme is still light here, and the flip may
    // come no sooner than 100 ms after the switch.
    EXPECT_FALSE(app.themed().activeTheme().isDark());
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.themed().activeTheme().isDark(); }, 5000));
    EXPECT_GE(sinceSwitch.elapsed(), 100);
    EXPECT_TRUE(app.meter().view().frameAt(0).dark);
}

TEST(PelloraApp, PanelGrowsWithItsTextWhileItsTopLeftAndTheWindowsSizeHintsStay)
{
    FakeMeterServices sources;
    const auto appearance = std::make_shared<FakeAppearance>(Brightness::Light);
    const std::unique_ptr<QWidget> root = PelloraApp(false, sources.services(), appearance).build();
    const PelloraWidget& meter = *root->findChild<PelloraWidget*>();
    root->resize(600, 90);
    root->show();
    sources.advance(1000);
    ASSERT_EQ(sources.source->started(), 1);
    const QRect before = meter.geometry();
    // Read after show(), since windowHandle() is null until the root has a native window.
    const QSize windowMinimum = root->windowHandle()->minimumSize();
    // The first accepted sample only sets the baseline; the second gives a rate.
    sources.source->release(CounterSample{1, 1});
    // The baseline has to be in place before time moves on to the next read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sources.source->waiting() == 0; }));
    sources.advance(1000);
    ASSERT_EQ(sources.source->started(), 2);
    // 1048575 bytes in 1000 ms is one byte per second short of 1024 * 1024, which needs a wider
    // text than the zero shown so far. The second counter stays at 1, so only the download
    // changes.
    sources.source->release(CounterSample{1 + 1048575, 1});
    ASSERT_TRUE(QTest::qWaitFor([&] { return meter.state()->displayedRates().download > 0; }));
    // Lets the pending layout work run, so that the geometry read next is the new one.
    QCoreApplication::processEvents();
    const QRect after = meter.geometry();
    EXPECT_EQ(after.topLeft(), before.topLeft());
    EXPECT_GT(after.width(), before.width());
    // The page's size is the window's: the window manager hears nothing of the panel's width.
    // Each round of layout requests climbs one parent.
    for (const QWidget* parent = meter.parentWidget(); parent; parent = parent->parentWidget())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(root->windowHandle()->minimumSize(), windowMinimum);
}

TEST(PelloraApp, PanelDrivesItsWindowOnlyWhenGivenOne)
{
    const auto source = std::make_shared<FakeCounterSource>();
    const auto appearance = std::make_shared<FakeAppearance>(Brightness::Light);
    // Both apps are built as desktop ones, so the window facility is the only difference that can
    // account for the PanelInteraction.
    const auto controlled = PelloraApp(true, {std::make_shared<SteadyClock>(), source}, appearance,
                                       std::make_shared<testing::FakeWindowFacility>())
                                .build();
    const auto uncontrolled = PelloraApp(true, {std::make_shared<SteadyClock>(), source}, appearance).build();
    EXPECT_NE(controlled->findChild<PanelInteraction*>(), nullptr);
    EXPECT_EQ(uncontrolled->findChild<PanelInteraction*>(), nullptr);
    EXPECT_TRUE(controlled->findChild<PelloraWidget*>()->isDesktop());
}

} // namespace
} // namespace pellora
