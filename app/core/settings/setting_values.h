#pragma once

#include "app/core/history/data_limit.h"
#include "app/core/history/usage_alerts.h"
#include "app/core/sampling/interface_choice.h"

#include <QPointF>
#include <QSize>
#include <QString>
#include <QVariant>

#include <optional>
#include <string>

namespace pellora {

// What the settings file holds once each value has been checked on its own. Start at login is not
// among them: the autostart entry's presence is that setting.
struct PelloraSettings
{
    bool rememberPosition = false;
    // The window's top-left corner where it was last left.
    std::optional<QPointF> lastPosition;
    InterfaceChoice interfaces;
    // Whether the usage history is kept (recorded).
    bool keepHistory = false;
    // The billing day, the data limit and what counts against it.
    history::BillingSettings billing{};
    // Which limit alerts the current cycle has had.
    history::AlertRecord alerted{};
    // The usage history window's size when it was last closed.
    std::optional<QSize> historyWindowSize;

    friend bool operator==(const PelloraSettings&, const PelloraSettings&) = default;
};

// $XDG_CONFIG_HOME/pellora/pellora.conf, or the platform's place for configuration.
QString standardSettingsPath();

namespace setting_keys {
inline constexpr const char* kRememberPosition = "window/rememberPosition";
inline constexpr const char* kLastX = "window/lastX";
inline constexpr const char* kLastY = "window/lastY";
inline constexpr const char* kCountedInterfaces = "interfaces/counted";
inline constexpr const char* kKeepHistory = "history/keep";
inline constexpr const char* kAlerted = "history/alerted";
inline constexpr const char* kHistoryWindowWidth = "history/windowWidth";
inline constexpr const char* kHistoryWindowHeight = "history/windowHeight";
} // namespace setting_keys

// A stored truth value: a bool, or the text "true" or "false" as the INI format keeps it; else nullopt.
std::optional<bool> parseBool(const QVariant& value);

// A stored coordinate: a whole number within the 16-bit range X11 places windows in; else nullopt.
std::optional<double> parseCoordinate(const QVariant& value);

// A stored window length: a whole number of pixels from 1 to 32767; else nullopt.
std::optional<int> parseWindowLength(const QVariant& value);

// The stored interface list: absent or empty is the automatic rule; one name or a list of names is
// that set, each percent-decoded to its bytes, duplicates dropped. nullopt when any name is empty
// or holds a byte the kernel refuses in one (NUL, '/', white space).
std::optional<InterfaceChoice> parseInterfaces(const QVariant& value);

// The choice as the INI format stores it: an empty text for the automatic rule, else the names with
// every byte but letters, digits and "-._~" percent-encoded, so that any name reads back exactly.
QVariant storedInterfaces(const InterfaceChoice& choice);

// A stored text (or whole number) as its UTF-8 bytes; anything else as an empty text.
std::string storedText(const QVariant& value);

// The settings that value(key) gives, every key looked up and checked separately: one that is
// missing or wrong keeps its default, the others still apply.
template <typename Lookup> PelloraSettings parseSettings(Lookup value)
{
    PelloraSettings settings;
    settings.rememberPosition = parseBool(value(setting_keys::kRememberPosition)).value_or(false);
    const auto x = parseCoordinate(value(setting_keys::kLastX));
    const auto y = parseCoordinate(value(setting_keys::kLastY));
    if (x && y)
        settings.lastPosition = QPointF(*x, *y);
    settings.interfaces =
        parseInterfaces(value(setting_keys::kCountedInterfaces)).value_or(InterfaceChoice{});
    settings.keepHistory = parseBool(value(setting_keys::kKeepHistory)).value_or(false);
    settings.billing = history::parseBillingSettings(storedText(value(history::billing_keys::kBillingDay)),
                                                     storedText(value(history::billing_keys::kLimit)),
                                                     storedText(value(history::billing_keys::kLimitCounts)));
    settings.alerted = history::AlertRecord::fromText(storedText(value(setting_keys::kAlerted)));
    const auto width = parseWindowLength(value(setting_keys::kHistoryWindowWidth));
    const auto height = parseWindowLength(value(setting_keys::kHistoryWindowHeight));
    if (width && height)
        settings.historyWindowSize = QSize(*width, *height);
    return settings;
}

} // namespace pellora
