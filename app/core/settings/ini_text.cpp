/*
 * Converts between INI text as QSettings writes it and a list of entries, and between an entry's
 * written value and a QVariant. parseIniText keeps each value in its escaped form under a
 * "section/name" key, and iniValue decodes it only when asked. In the other direction iniWritten
 * makes the escaped form, setIniEntry stores it and iniText puts it out. An entry that nobody sets
 * thus keeps its written value through a round trip, while comments and blank lines are lost.
 */
#include "app/core/settings/ini_text.h"

#include "app/parsers/utf8_validation.h"

#include <QList>
#include <QStringList>

#include <algorithm>
#include <string_view>

namespace pellora {
namespace {

constexpr QByteArrayView kByteOrderMark = "\xEF\xBB\xBF";

bool isSpace(char c)
{
    return c == ' ' || c == '\t';
}

// c as a digit of base 8 or 16, or -1.
int digitValue(char c, int base)
{
    const int value = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    return value < base ? value : -1;
}

// Takes an unsigned char because the bytes of multi-byte UTF-8 start at 0x80; as a signed char
// they would be negative and fail the 0x20 test.
bool isTextByte(unsigned char c)
{
    return c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c != 0x7F);
}

// Also strips '\r', so lines that end in CRLF parse like the others. The result is a view into the
// same bytes.
QByteArrayView trimmed(QByteArrayView text)
{
    while (!text.isEmpty() && (isSpace(text.front()) || text.front() == '\r'))
        text = text.sliced(1);
    while (!text.isEmpty() && (isSpace(text.back()) || text.back() == '\r'))
        text.chop(1);
    return text;
}

// Cuts at the first slash: "a/b/c" is in section "a" under the name "b/c". An entry read from
// "[a/b]" is therefore written under "[a]", yet parses back to the same key.
QByteArray sectionOf(const QByteArray& key)
{
    const qsizetype slash = key.indexOf('/');
    return slash < 0 ? QByteArray() : key.left(slash);
}

// The escapes QSettings writes after a backslash, and what each stands for.
constexpr std::string_view kEscaped = "abfnrtv\"?'\\";
// Parallel to kEscaped: the position of a letter there is the position of its meaning here, so
// both must change together.
constexpr std::string_view kEscapedMeaning = "\a\b\f\n\r\t\v\"?'\\";

// A "@@" at the start of a text stands for one '@'; other '@' forms are Qt's own types.
QString unescapedAt(const QByteArray& utf8)
{
    const QString text = QString::fromUtf8(utf8);
    return text.startsWith(QLatin1String("@@")) ? text.mid(1) : text;
}

// Escapes text the way QSettings does: quoted when it holds ',', ';' or '=' or starts or ends
// with a space; '"' and '\' after a backslash; control characters, and a hex digit after one, as \x.
void appendEscaped(const QString& text, QByteArray& out)
{
    // The doubled '@' is what unescapedAt undoes: "@home" is written "@@home".
    const QByteArray utf8 = (text.startsWith(u'@') ? QStringLiteral("@") + text : text).toUtf8();
    QByteArray escaped;
    bool quoted = utf8.startsWith(' ') || utf8.endsWith(' ');
    bool afterHexEscape = false;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        quoted = quoted || c == ',' || c == ';' || c == '=';
        // The reader takes every hex digit after \x, so a plain digit there would join the escape:
        // byte 1 followed by 'b' is written \x1\x62, since \x1b would read as one character.
        if (byte < 0x20 || byte == 0x7F || (afterHexEscape && digitValue(c, 16) >= 0)) {
            escaped += "\\x" + QByteArray::number(byte, 16);
            afterHexEscape = true;
            continue;
        }
        afterHexEscape = false;
        if (c == '"' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    out += quoted ? '"' + escaped + '"' : escaped;
}

} // namespace

// One malformed line rejects the whole text, so a caller gets all the entries or none.
std::optional<IniEntries> parseIniText(QByteArrayView text)
{
    if (text.size() > kIniTextLimit)
        return std::nullopt;
    // Left in place, the mark would hide a '[' or ';' at the start of the first line.
    if (text.startsWith(kByteOrderMark))
        text = text.sliced(kByteOrderMark.size());
    if (!isValidUtf8(std::string_view(text.data(), static_cast<size_t>(text.size()))) ||
        !std::all_of(text.begin(), text.end(),
                     [](char c) { return isTextByte(static_cast<unsigned char>(c)); }))
        return std::nullopt;
    IniEntries entries;
    QByteArray section;
    // The list from split lives until the loop ends, which keeps the line views valid; what goes
    // into entries is copied.
    for (const QByteArrayView rawLine : QByteArray::fromRawData(text.data(), text.size()).split('\n')) {
        const QByteArrayView line = trimmed(rawLine);
        if (line.isEmpty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            // Turns away "[]"; a header of blanks such as "[ ]" gets past this and fails the
            // isEmpty test below.
            if (line.size() < 3 || line.back() != ']')
                return std::nullopt;
            section = trimmed(line.sliced(1, line.size() - 2)).toByteArray();
            if (section.isEmpty())
                return std::nullopt;
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        // No '=' gives -1 and a missing name gives 0. The line is already trimmed, so a positive
        // position means the name is not blank.
        if (equals <= 0)
            return std::nullopt;
        const QByteArrayView name = trimmed(line.first(equals));
        const QByteArray key = section.isEmpty() ? name.toByteArray() : section + '/' + name.toByteArray();
        // A repeated key keeps its first place but takes its last value.
        setIniEntry(entries, key, trimmed(line.sliced(equals + 1)).toByteArray());
    }
    return entries;
}

QByteArray iniText(const IniEntries& entries)
{
    // Sections in order of first appearance; one whose entries are scattered through the list
    // comes out under a single header.
    QList<QByteArray> sections;
    for (const IniEntry& entry : entries) {
        if (!sections.contains(sectionOf(entry.key)))
            sections.append(sectionOf(entry.key));
    }
    // Keys before any header must come first.
    std::stable_partition(sections.begin(), sections.end(), [](const QByteArray& s) { return s.isEmpty(); });
    QByteArray text;
    for (const QByteArray& section : sections) {
        if (!text.isEmpty())
            text += '\n';
        if (!section.isEmpty())
            text += '[' + section + "]\n";
        for (const IniEntry& entry : entries) {
            // The + 1 skips the slash: "view/size" in section "view" is cut at 5 and leaves
            // "size".
            if (sectionOf(entry.key) == section)
                text +=
                    entry.key.mid(section.isEmpty() ? 0 : section.size() + 1) + '=' + entry.written + '\n';
        }
    }
    return text;
}

// written must already be escaped, as iniWritten returns it; it is stored as given.
void setIniEntry(IniEntries& entries, QByteArrayView key, const QByteArray& written)
{
    const auto found =
        std::find_if(entries.begin(), entries.end(), [&](const IniEntry& entry) { return entry.key == key; });
    if (found != entries.end())
        found->written = written;
    else
        entries.push_back({key.toByteArray(), written});
}

// The pointer leads into entries, so don't hold it across a change to them. A key with an empty
// value is found and is not null.
const QByteArray* findIniEntry(const IniEntries& entries, QByteArrayView key)
{
    const auto found =
        std::find_if(entries.begin(), entries.end(), [&](const IniEntry& entry) { return entry.key == key; });
    return found == entries.end() ? nullptr : &found->written;
}

// Collects one item at a time and ends it at a comma outside quotes: a, "b,c" gives the list of a
// and b,c. Without such a comma the result is a QString, even for a number or "true", and the
// caller converts it.
QVariant iniValue(QByteArrayView written)
{
    if (written == "@Invalid()")
        return {};
    QStringList items;
    bool isList = false;
    QByteArray item;
    bool inQuotes = false;
    bool quoted = false;
    qsizetype i = 0;
    const auto skipSpaces = [&] {
        while (i < written.size() && isSpace(written[i]))
            ++i;
    };
    // Spaces that an escape wrote are not trimmed.
    qsizetype escapedUpTo = 0;
    const auto endItem = [&] {
        if (!quoted) {
            while (item.size() > escapedUpTo && isSpace(item.back()))
                item.chop(1);
        }
    };
    skipSpaces();
    while (i < written.size()) {
        const char c = written[i++];
        if (c == '\\') {
            if (i == written.size())
                break;
            const char e = written[i++];
            // A letter that is neither in the table, an 'x' nor an octal digit is dropped with its
            // backslash.
            if (const auto at = kEscaped.find(e); at != std::string_view::npos) {
                item += kEscapedMeaning[at];
            } else if (e == 'x' || digitValue(e, 8) >= 0) {
                // One UTF-16 code unit: every hex digit after 'x', up to three octal digits otherwise.
                const int base = e == 'x' ? 16 : 8;
                int unit = base == 8 ? digitValue(e, 8) : 0;
                // An octal escape has already used its first digit, so its count starts at 1: \101
                // goes 1, 8, 65, which is 'A'. The mask keeps the last 16 bits, so a long run of
                // hex digits can't overflow the int.
                for (int digits = base == 8 ? 1 : 0;
                     i < written.size() && (base == 16 || digits < 3) && digitValue(written[i], base) >= 0;
                     ++digits, ++i)
                    unit = (unit * base + digitValue(written[i], base)) & 0xFFFF;
                item += QString(QChar(unit)).toUtf8();
            }
            escapedUpTo = item.size();
        } else if (c == '"') {
            inQuotes = !inQuotes;
            quoted = true;
            // endItem doesn't trim a quoted item, so spaces between the closing quote and a comma
            // must be skipped here.
            if (!inQuotes)
                skipSpaces();
        } else if (c == ',' && !inQuotes) {
            endItem();
            items.append(unescapedAt(item));
            item.clear();
            escapedUpTo = 0;
            quoted = false;
            isList = true;
            skipSpaces();
        } else {
            item += c;
        }
    }
    // The last item has no comma to end it. Adding it here also means items holds at least one
    // text, so front() has something to return.
    endItem();
    items.append(unescapedAt(item));
    if (isList)
        return items;
    return items.front();
}

QByteArray iniWritten(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? "true" : "false";
    case QMetaType::Int:
        return QByteArray::number(value.toInt());
    case QMetaType::QStringList: {
        const QStringList items = value.toStringList();
        // iniValue turns this into an invalid QVariant, whose toStringList is empty again.
        if (items.isEmpty())
            return "@Invalid()";
        QByteArray written;
        for (const QString& item : items) {
            if (!written.isEmpty())
                written += ", ";
            appendEscaped(item, written);
        }
        return written;
    }
    default: {
        QByteArray written;
        appendEscaped(value.toString(), written);
        return written;
    }
    }
}

} // namespace pellora
