#pragma once

#include <QGuiApplication>
#include <QPalette>

namespace pellora::testing {

// Gives the application a light or a dark palette for the scope's length: black on white, or
// white on black, for windows, text fields, buttons and tooltips alike.
class ScopedPalette final
{
public:
    explicit ScopedPalette(bool dark) : before_(QGuiApplication::palette())
    {
        const QColor surface = dark ? Qt::black : Qt::white;
        const QColor text = dark ? Qt::white : Qt::black;
        QPalette palette = before_;
        for (const QPalette::ColorRole role :
             {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::ToolTipBase})
            palette.setColor(role, surface);
        for (const QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText})
            palette.setColor(role, text);
        QGuiApplication::setPalette(palette);
    }
    ~ScopedPalette() { QGuiApplication::setPalette(before_); }

    ScopedPalette(const ScopedPalette&) = delete;
    ScopedPalette& operator=(const ScopedPalette&) = delete;

private:
    QPalette before_;
};

} // namespace pellora::testing
