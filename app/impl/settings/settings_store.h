#pragma once

#include "app/core/settings/ini_text.h"
#include "app/core/settings/setting_values.h"

#include <QString>

#include <initializer_list>
#include <optional>
#include <utility>

namespace pellora {

// pellora's settings in an INI file, read once when opened and replaced whole on each change. A
// file that cannot be read, is not INI text or is larger than kIniTextLimit is damaged: it is moved
// aside to "<file>.bad" (replacing an older one), one line goes to standard error, and the defaults
// apply; a damaged file that cannot be moved is left alone and changes are not saved. A change
// keeps what someone else wrote to the file meanwhile, or first moves it aside when it is damaged.
// A write that fails leaves the file as it was and says so in one line.
class SettingsStore final
{
public:
    explicit SettingsStore(const QString& path);

    // $XDG_CONFIG_HOME/pellora/pellora.conf, or the platform's place for configuration.
    static QString defaultPath();

    const PelloraSettings& values() const { return values_; }

    void setRememberPosition(bool remember);
    void setLastPosition(QPointF topLeft);
    void setInterfaces(const InterfaceChoice& choice);
    void setKeepHistory(bool keep);
    void setBilling(const history::BillingSettings& billing);
    void setAlerted(const history::AlertRecord& alerted);
    void setHistoryWindowSize(QSize size);

private:
    // Sets every entry over what the file holds now, then replaces the file once.
    void write(std::initializer_list<std::pair<const char*, QVariant>> entries);

    QString path_;
    PelloraSettings values_;
    // The file's bytes as last read or written, nullopt while there is none: a file that differs
    // was changed by someone else.
    std::optional<QByteArray> known_;
    // What the file is to hold: known_'s keys, those pellora does not know among them, with every
    // change since, including those a failed write could not save.
    IniEntries entries_;
    // False while a damaged file could not be moved aside: it is then never written over.
    bool writable_ = true;
};

} // namespace pellora
