#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QVariant>

#include <optional>
#include <vector>

namespace pellora {

// The largest settings file read; a larger one is not pellora's.
inline constexpr qsizetype kIniTextLimit = 1024 * 1024;

// One key of an INI file: "section/name" ("name" before any section header) and its value as
// written there, escapes and quotes included.
struct IniEntry
{
    QByteArray key;
    QByteArray written;

    friend bool operator==(const IniEntry&, const IniEntry&) = default;
};

// A file's keys in the order they first appear, each once.
using IniEntries = std::vector<IniEntry>;

// The keys of INI text: UTF-8 without control characters but tab and line ends, whose every line
// is blank, a comment (';' or '#'), a "[section]" header or "key=value". nullopt for anything else,
// or for more than kIniTextLimit bytes. A later value of a key replaces an earlier one.
std::optional<IniEntries> parseIniText(QByteArrayView text);

// The text that parseIniText reads back as entries: each section's keys under one header.
QByteArray iniText(const IniEntries& entries);

// Gives key the written value, adding it after the others when new.
void setIniEntry(IniEntries& entries, QByteArrayView key, const QByteArray& written);

// The written value of key, or nullptr.
const QByteArray* findIniEntry(const IniEntries& entries, QByteArrayView key);

// A written value as QSettings reads it: a text, a list of texts where it holds commas outside
// quotes, and no value for "@Invalid()".
QVariant iniValue(QByteArrayView written);

// value written so that iniValue reads it back: a bool, a whole number, a text or a list of texts.
QByteArray iniWritten(const QVariant& value);

} // namespace pellora
