/*
 * Chooses a palette that matches the brightness asked for and puts it on a root widget and on the
 * tooltips. The choice depends on the application palette at the moment of the call, so it has to
 * be made again when that palette or the brightness changes.
 */
#include "app/impl/theme/popup_palette.h"

#include "app/impl/theme/palette_appearance.h"

#include <QApplication>
#include <QStyle>
#include <QToolTip>
#include <QWidget>

namespace pellora {
namespace {

QPalette darkPalette()
{
    const QColor surface(0x35, 0x35, 0x35);
    const QColor text(0xe8, 0xe8, 0xe8);
    // Derives the bevel shades (light, midlight, mid, dark, shadow) from the surface.
    QPalette palette(surface, surface);
    palette.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    palette.setColor(QPalette::AlternateBase, QColor(0x30, 0x30, 0x30));
    palette.setColor(QPalette::ToolTipBase, QColor(0x2a, 0x2a, 0x2a));
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText})
        palette.setColor(role, text);
    palette.setColor(QPalette::PlaceholderText, QColor(0x9a, 0x9a, 0x9a));
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0x5a, 0xa9, 0xf0));
    palette.setColor(QPalette::LinkVisited, QColor(0xa0, 0x8c, 0xe8));
    // Must follow the loop above: setColor without a group writes the disabled group too, so in
    // the other order disabled text would look like enabled text.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    return palette;
}

} // namespace

QPalette popupPalette(Brightness brightness)
{
    // The dark palette is built once; the light one is asked of the style on each call.
    static const QPalette dark = darkPalette();
    return brightness == Brightness::Dark ? dark : QApplication::style()->standardPalette();
}

void applyPopupPalette(QWidget& root, Brightness brightness)
{
    QPalette palette =
        paletteBrightness() == brightness ? QGuiApplication::palette() : popupPalette(brightness);
    // Every role set here, so none comes from the window above, whose background may be transparent.
    palette.setResolveMask(~QPalette::ResolveMask{0});
    root.setPalette(palette);
    // Tooltips take their palette from QToolTip, not from root, so it is set separately.
    QToolTip::setPalette(palette);
}

} // namespace pellora
