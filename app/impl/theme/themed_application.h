#pragma once

#include "app/core/monotonic_clock.h"
#include "app/core/theme/theme_transition.h"
#include "app/impl/theme/app_theme.h"

#include <QLocale>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

namespace pellora {

class AppearanceSource;

// The application root: picks the light or dark theme from the system appearance, runs the theme
// transition when it changes, gives its menus and the tooltips the brightness the theme shows, and
// shows one fully transparent page.
class ThemedApplication final : public QWidget
{
    Q_OBJECT

public:
    static const std::vector<QLocale>& supportedLocales();

    ThemedApplication(std::shared_ptr<AppearanceSource> appearance,
                      std::shared_ptr<const MonotonicClock> clock, QWidget* parent = nullptr);

    const AppTheme& activeTheme() const { return active_; }
    // The page that holds the home content at its top-left corner, imposing no size on it.
    void setHome(QWidget* content);

signals:
    // Emitted with the new theme whenever the active one changes.
    void themeChanged(const AppTheme& theme);

protected:
    // Follows the application palette's changes, which the popups may show.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onAppearanceChanged();
    void showThemeAt(std::int64_t nowMs);

    std::shared_ptr<AppearanceSource> appearance_;
    std::shared_ptr<const MonotonicClock> clock_;
    ThemeTransition transition_;
    AppTheme active_;
    QTimer flipTimer_;
    QWidget* page_;
};

} // namespace pellora
