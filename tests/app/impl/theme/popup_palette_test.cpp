/*
 * Checks that the panel's menu, submenu and tooltip are rendered opaque and in the panel's
 * brightness, both at start and as the appearance or the desktop's palette changes. ShownApp
 * builds the application on a fake appearance and a fake clock, and popupsDark() renders the three
 * popups and classes each by its most frequent pixel colour. Tests drive it by switching the
 * appearance, advancing the clock or swapping the application's palette through ScopedPalette.
 * They also compare palette colours directly, to tell the desktop's own colours from those of
 * popupPalette().
 */
#include "app/impl/theme/popup_palette.h"

#include "app/core/theme/theme_transition.h"
#include "app/impl/meter/meter_view.h"
#include "app/impl/pellora_app.h"
#include "app/impl/pellora_widget.h"
#include "app/impl/theme/palette_appearance.h"
#include "app/impl/theme/themed_application.h"
#include "app/impl/window/panel_interaction.h"

#include "tests/app/impl/theme/scoped_palette.h"
#include "tests/support/fake_appearance.h"
#include "tests/support/fake_meter_services.h"
#include "tests/support/fake_window_facility.h"
#include "tests/support/submenu.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace pellora {
namespace {

using testing::FakeAppearance;
using testing::FakeMeterServices;
using testing::ScopedPalette;

// The colour most of the widget's rendered pixels have: its background, whatever its text.
QColor background(QWidget& widget)
{
    // The menus are rendered without being shown, so their style and size have to be settled by
    // hand before the grab.
    widget.ensurePolished();
    widget.adjustSize();
    const QImage image = widget.grab().toImage();
    std::map<QRgb, int> counts;
    // Text covers fewer pixels than the surface behind it: with 1600 white and 400 black pixels,
    // white is the answer.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    // fromRgba keeps the alpha, which the QColor constructor taking a QRgb would drop;
    // popupsDark() needs it to notice a transparent background.
    return most == counts.end() ? QColor() : QColor::fromRgba(most->first);
}

// The whole App with its window, so its panel has the menu and the tooltip, shown in a
// window whose background is transparent, as the overlay's is.
struct ShownApp
{
    FakeMeterServices services;
    std::shared_ptr<FakeAppearance> appearance;
    // Must stay declared before root. The window is root's Qt parent as well, so root has to be
    // destroyed first and thereby leave the window's children; in the other order both the window
    // and the unique_ptr would delete it.
    QWidget window;
    std::unique_ptr<QWidget> root;

    explicit ShownApp(Brightness initial)
        : appearance(std::make_shared<FakeAppearance>(initial)),
          root(PelloraApp(true, services.services(), appearance,
                          std::make_shared<testing::FakeWindowFacility>())
                   .build())
    {
        QPalette transparent = window.palette();
        transparent.setColor(QPalette::Window, Qt::transparent);
        window.setPalette(transparent);
        window.setAttribute(Qt::WA_TranslucentBackground);
        // Parented before the window is shown, so that root appears with it; a child added to a
        // visible parent stays hidden until it is shown itself.
        root->setParent(&window);
        window.resize(420, 90);
        root->resize(420, 90);
        window.show();
    }

    const ThemedApplication& themed() const { return static_cast<const ThemedApplication&>(*root); }
    PanelInteraction& interaction() const { return *root->findChild<PanelInteraction*>(); }
    QMenu& menu() const { return interaction().menu(); }
    QMenu& submenu() const { return *testing::submenu(menu(), QStringLiteral("Counted interfaces")); }

    // The panel's details tooltip as hovering it shows them.
    QColor tooltipBackground() const
    {
        MeterView& view = root->findChild<PelloraWidget*>()->view();
        const QPoint middle = view.rect().center();
        // Sending the help event straight to the view avoids depending on the real pointer or on
        // the hover delay.
        QHelpEvent hover(QEvent::ToolTip, middle, view.mapToGlobal(middle));
        QApplication::sendEvent(&view, &hover);
        // An EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
        // function that returns a colour.
        EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 5000));
        QWidget* tip = nullptr;
        // QToolTip offers no access to its label, so it is found among the top-level widgets by
        // the object name Qt gives it. The visibility check passes over a label that is already
        // hidden.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("qtooltip_label") && widget->isVisible())
                tip = widget;
        const QColor colour = tip ? background(*tip) : QColor();
        QToolTip::hideText();
        return colour;
    }

    // Menu, submenu and tooltip, each dark as rendered; one that shows through counts as neither.
    std::vector<std::optional<bool>> popupsDark() const
    {
        // Lightness runs from 0 to 255 and is split at 128: opaque black (0) gives true, opaque
        // white (255) gives false, and an alpha below 255 gives nullopt.
        const auto dark = [](const QColor& colour) {
            return colour.alpha() == 255 ? std::optional(colour.lightness() < 128) : std::nullopt;
        };
        return {dark(background(menu())), dark(background(submenu())), dark(tooltipBackground())};
    }
};

// A nullopt entry equals neither true nor false, so a popup that shows through fails the
// comparison with either list.
const std::vector<std::optional<bool>> kAllDark{true, true, true};
const std::vector<std::optional<bool>> kAllLight{false, false, false};

TEST(PopupPalette, MenuAndTooltipTurnWithThePanelAtTheTransitionMidpoint)
{
    // Declared before app, so the palette is in place when the application is built and is
    // restored only after it is gone.
    const ScopedPalette lightDesktop(false);
    ShownApp app(Brightness::Light);
    EXPECT_EQ(app.popupsDark(), kAllLight);

    app.appearance->switchTo(Brightness::Dark);
    // Until the panel turns, they stay as it shows.
    ASSERT_FALSE(app.themed().activeTheme().isDark());
    // The clock has not been advanced yet, so the transition is still short of its midpoint
    // although the appearance has already switched.
    EXPECT_EQ(app.popupsDark(), kAllLight);
    app.services.advance(ThemeTransition::kFlipAtMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.themed().activeTheme().isDark(); }, 5000));
    EXPECT_EQ(app.popupsDark(), kAllDark);

    // The clock has been advanced by just kFlipAtMs so far, so the way back is requested at the
    // midpoint of the first transition, not after its end.
    app.appearance->switchTo(Brightness::Light);
    app.services.advance(ThemeTransition::kFlipAtMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app.themed().activeTheme().isDark(); }, 5000));
    EXPECT_EQ(app.popupsDark(), kAllLight);
}

TEST(PopupPalette, AtStartTheyTakeTheAppearanceWhateverThePalette)
{
    // Without a palette of the test's own, the application's is the platform's, which names no
    // role of its own, so the menu would take the window's transparent background through it.
    const struct
    {
        // Empty means that the application's palette is left alone. The cases are filled in before
        // any ScopedPalette exists, so paletteBrightness() in the last one reads that same
        // palette.
        std::optional<bool> paletteDark;
        Brightness appearance;
    } cases[] = {
        {false, Brightness::Dark},  {true, Brightness::Light},           {true, Brightness::Dark},
        {false, Brightness::Light}, {std::nullopt, paletteBrightness()},
    };
    for (const auto& [paletteDark, appearance] : cases) {
        const bool dark = appearance == Brightness::Dark;
        SCOPED_TRACE(::testing::Message()
                     << "palette dark " << paletteDark.value_or(dark)
                     << (paletteDark ? "" : " (the platform's)") << ", appearance dark " << dark);
        // The optional lets the palette be set conditionally and still last for the whole
        // iteration, outliving the app declared after it.
        std::optional<ScopedPalette> desktop;
        if (paletteDark)
            desktop.emplace(*paletteDark);
        const ShownApp app(appearance);
        EXPECT_EQ(app.popupsDark(), dark ? kAllDark : kAllLight);
        // Where the desktop's palette already agrees, its own colours stay.
        if (paletteBrightness() == appearance) {
            // Brightness alone could not tell the desktop's light or dark from the built-in one,
            // so the exact colour is compared.
            EXPECT_EQ(app.menu().palette().color(QPalette::Window),
                      QGuiApplication::palette().color(QPalette::Window));
        }
    }
}

TEST(PopupPalette, TheyFollowTheDesktopsPaletteAsItChanges)
{
    const ScopedPalette darkDesktop(true);
    const ShownApp app(Brightness::Light);
    // A dark desktop disagrees with the light appearance, so the menu has to fall back on the
    // built-in light palette.
    EXPECT_EQ(app.menu().palette().color(QPalette::Window),
              popupPalette(Brightness::Light).color(QPalette::Window));
    {
        // The desktop turns light as well: its own colours show from now on.
        const ScopedPalette lightDesktop(false);
        EXPECT_EQ(app.popupsDark(), kAllLight);
        // White is the Window colour ScopedPalette(false) sets, so this shows the menu taking the
        // desktop's colour while the app is running.
        EXPECT_EQ(app.menu().palette().color(QPalette::Window), QColor(Qt::white));
    }
    // Leaving the block put the dark palette back, so the two disagree again and the built-in
    // light colours must return.
    EXPECT_EQ(app.popupsDark(), kAllLight);
    EXPECT_EQ(app.menu().palette().color(QPalette::Window),
              popupPalette(Brightness::Light).color(QPalette::Window));
}

TEST(PopupPalette, EachBrightnessHasItsOwn)
{
    for (const Brightness brightness : {Brightness::Light, Brightness::Dark}) {
        const QPalette palette = popupPalette(brightness);
        const bool dark = brightness == Brightness::Dark;
        // Surfaces must lie on the palette's own side of 128 and text on the other, which keeps
        // text legible: in a dark palette a surface of 40 and a text of 230 both pass.
        for (const QPalette::ColorRole surface : {QPalette::Window, QPalette::Base, QPalette::ToolTipBase})
            EXPECT_EQ(palette.color(surface).lightness() < 128, dark) << surface;
        for (const QPalette::ColorRole text : {QPalette::WindowText, QPalette::Text, QPalette::ToolTipText})
            EXPECT_EQ(palette.color(text).lightness() >= 128, dark) << text;
    }
}

} // namespace
} // namespace pellora
