/*
 * Shows the whole application against a portal on a private bus and checks which brightness its
 * meter paints, from the first frame on. Each test arranges the portal and the palette, then
 * builds a ShownApp and runs the event loop until PaintRecorder has logged a paint. That arranging
 * has to come first, because PortalAppearance already asks for the preference while it is
 * constructed.
 */
#include "app/core/theme/theme_transition.h"
#include "app/impl/meter/meter_view.h"
#include "app/impl/pellora_app.h"
#include "app/impl/pellora_widget.h"
#include "app/impl/theme/linux/portal_appearance.h"
#include "app/impl/theme/palette_appearance.h"
#include "app/impl/theme/themed_application.h"
#include "tests/app/impl/theme/scoped_palette.h"
#include "tests/app/impl/theme/stand_in_portal.h"
#include "tests/support/fake_meter_services.h"

#include <QEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

namespace pellora {
namespace {

using FirstFrameTest = testing::PortalOnAPrivateBus;

// Whether each frame the meter paints is dark, in the order they are painted.
class PaintRecorder final : public QObject
{
public:
    // Recording starts here, so construct it before the view is shown or the first frame is
    // missed.
    explicit PaintRecorder(MeterView& view) : view_(view) { view_.installEventFilter(this); }

    const std::vector<bool>& darkFrames() const { return darkFrames_; }

protected:
    // Runs ahead of the view's own paint handling; returning false lets the event through, where
    // true would leave the frame undrawn.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &view_ && event->type() == QEvent::Paint)
            darkFrames_.push_back(view_.frameAt(0).dark);
        return false;
    }

private:
    MeterView& view_;
    std::vector<bool> darkFrames_;
};

// The whole App on the portal's appearance, shown, with every frame its meter paints recorded.
struct ShownApp
{
    // Members are destroyed in reverse, so the recorder goes before the view it refers to.
    testing::FakeMeterServices services;
    std::shared_ptr<PortalAppearance> appearance;
    std::unique_ptr<QWidget> root;
    std::unique_ptr<PaintRecorder> paints;

    explicit ShownApp(const QDBusConnection& bus)
        : appearance(std::make_shared<PortalAppearance>(bus)),
          root(PelloraApp(false, services.services(), appearance).build()),
          paints(std::make_unique<PaintRecorder>(root->findChild<PelloraWidget*>()->view()))
    {
        root->resize(420, 90);
        // This only schedules a paint, hence the tests' wait on painted().
        root->show();
    }

    const ThemedApplication& themed() const { return static_cast<const ThemedApplication&>(*root); }
    bool painted() const { return !paints->darkFrames().empty(); }
};

TEST_F(FirstFrameTest, ADarkPortalIsDarkFromTheFirstPaintedFrame)
{
    startPortal();
    portal_.settings().colorScheme = 1;
    // Light, so only the portal can make the first frame dark.
    const testing::ScopedPalette light(false);
    ASSERT_EQ(paletteBrightness(), Brightness::Light);
    ShownApp app(client_);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.painted(); }));
    // After three paints this expects {true, true, true}, so a single light frame anywhere fails
    // it.
    EXPECT_EQ(app.paints->darkFrames(), std::vector<bool>(app.paints->darkFrames().size(), true));
    EXPECT_TRUE(app.themed().activeTheme().isDark());
}

TEST_F(FirstFrameTest, ALightPortalOverridesADarkPalette)
{
    startPortal();
    portal_.settings().colorScheme = 2;
    const testing::ScopedPalette dark(true);
    ASSERT_EQ(paletteBrightness(), Brightness::Dark);
    ShownApp app(client_);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.painted(); }));
    EXPECT_FALSE(app.paints->darkFrames().front());
}

TEST_F(FirstFrameTest, WithoutAPortalThePaletteDecidesTheFirstFrame)
{
    ShownApp app(client_);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.painted(); }));
    EXPECT_EQ(app.paints->darkFrames().front(), paletteBrightness() == Brightness::Dark);
}

TEST_F(FirstFrameTest, AnAnswerAfterTheWaitStillChangesTheTheme)
{
    startPortal();
    portal_.settings().answers = false;
    // Picks the opposite of the palette (dark gives 2, light; light gives 1, dark), so the late
    // answer has to cause a change.
    portal_.settings().colorScheme = paletteBrightness() == Brightness::Dark ? 2 : 1;
    ShownApp app(client_);
    const bool paletteDark = paletteBrightness() == Brightness::Dark;
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.painted(); }));
    EXPECT_EQ(app.paints->darkFrames().front(), paletteDark);

    // Only reads already held get answered, so both must have arrived first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return portal_.heldReads() == 2; }));
    portal_.answerHeldReads();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.appearance->current() != paletteBrightness(); }));
    // The change shows once the cross-fade reaches its middle on the meter's clock.
    app.services.advance(ThemeTransition::kFlipAtMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.themed().activeTheme().isDark() != paletteDark; }));
    // The theme turns before the meter repaints, so the newest frame needs a wait of its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.paints->darkFrames().back() != paletteDark; }));
}

} // namespace
} // namespace pellora
