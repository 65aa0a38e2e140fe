#pragma once

#include "app/settings/setting_values.h"

#include <QString>

#include <initializer_list>
#include <memory>
#include <utility>

class QSettings;

namespace pellora {

// pellora's settings in an INI file, read once when opened and written, atomically, on each change.
// A file that cannot be read or parsed is moved aside to "<file>.bad" (replacing an older one), one
// warning line goes to standard error, and the defaults apply; a damaged file that cannot be moved
// is left alone and changes are not saved.
class SettingsStore final
{
public:
    explicit SettingsStore(const QString& path);
    ~SettingsStore();

    // $XDG_CONFIG_HOME/pellora/pellora.conf, or the platform's place for configuration.
    static QString defaultPath();

    const PelloraSettings& values() const { return values_; }

    void setRememberPosition(bool remember);
    void setLastPosition(QPointF topLeft);
    void setInterfaces(const InterfaceChoice& choice);

private:
    // Sets every entry, then writes the file once.
    void write(std::initializer_list<std::pair<const char*, QVariant>> entries);

    std::unique_ptr<QSettings> file_;
    PelloraSettings values_;
    // False while a damaged file could not be moved aside: it is then never written over.
    bool writable_ = true;
};

} // namespace pellora
