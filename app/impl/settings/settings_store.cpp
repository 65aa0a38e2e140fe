/*
 * Loads the settings once and afterwards saves each change by replacing the whole file. The
 * constructor reads the file into known_ (its bytes), entries_ (its keys) and values_ (the parsed
 * settings). Each setter updates values_ first and then calls write(), which reads the file again,
 * compares it with known_ to notice foreign changes, puts the changed keys into entries_ and
 * writes them out. Damaged files are moved aside before anything is written in their place; once
 * that fails, writable_ stays false and later changes live in memory only.
 */
#include "app/impl/settings/settings_store.h"

#include "app/core/logging.h"
#include "app/impl/settings/file_replacement.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pellora {
namespace {

// Every line the store has to say goes through here.
void report(const QString& line)
{
    // The line goes in as an argument, not as the format, so a percent sign in a path is printed
    // as it is.
    qCWarning(lcSettings, "%s", qUtf8Printable(line));
}

// What the settings file holds: nothing, settings, or something damaged.
struct Contents
{
    enum class State { Absent, Settings, Damaged };
    // Absent by default, so an empty Contents stands for a missing file.
    State state = State::Absent;
    QByteArray bytes;
    IniEntries entries;
    // Damaged: what is wrong with it.
    QString fault;
};

// Classifies the file in steps, each of which relies on the one before: it opens, is a plain file,
// reads without error, fits the limit, parses. The bytes are returned beside the entries because
// write() compares them later.
Contents readContents(const QString& path)
{
    // Opened without waiting and read only when it is a plain file: a FIFO in its place would hold
    // the program for good.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // Only a missing file counts as absent. Any other failure to open, such as denied permission,
    // ends as damaged below, so the file is not mistaken for a first start and written over.
    if (descriptor < 0 && errno == ENOENT)
        return {};
    struct stat status = {};
    QFile file;
    // The check uses the open descriptor, not the path, so it concerns the same file that is read
    // afterwards. QFile does not own the descriptor yet, hence the close by hand.
    if (descriptor >= 0 && (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))) {
        ::close(descriptor);
        return {Contents::State::Damaged, {}, {}, QStringLiteral("is not a plain file")};
    }
    if (descriptor < 0 || !file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return {Contents::State::Damaged, {}, {}, QStringLiteral("cannot be read")};
    // One byte past the limit is enough to know the file is too large.
    QByteArray bytes = file.read(kIniTextLimit + 1);
    if (file.error() != QFileDevice::NoError)
        return {Contents::State::Damaged, {}, {}, QStringLiteral("cannot be read")};
    // A file of exactly kIniTextLimit bytes passes; one byte more fails.
    if (bytes.size() > kIniTextLimit)
        return {Contents::State::Damaged, {}, {}, QStringLiteral("is larger than 1 MiB")};
    std::optional<IniEntries> entries = parseIniText(bytes);
    if (!entries)
        return {Contents::State::Damaged, {}, {}, QStringLiteral("is not INI text")};
    return {Contents::State::Settings, std::move(bytes), std::move(*entries), {}};
}

// Moves a damaged file over "<path>.bad", which stays as it was unless that succeeds; false when
// the damaged file stays where it is.
bool moveAside(const QString& path)
{
    std::error_code failed;
    // The error_code overload reports a failure instead of throwing. Both names are in one folder,
    // so the rename replaces an older .bad file in a single step.
    std::filesystem::rename(QFile::encodeName(path).toStdString(),
                            QFile::encodeName(path + QStringLiteral(".bad")).toStdString(), failed);
    return !failed;
}

// setBilling() picks the three entries by index, so their number must match there. Without a limit
// the value is a null string, which still sets the key and so replaces an earlier limit.
std::array<std::pair<const char*, QVariant>, 3> billingEntries(const history::BillingSettings& billing)
{
    return {
        {{history::billing_keys::kBillingDay, QString::fromStdString(billing.billingDay.toText())},
         {history::billing_keys::kLimit,
          billing.limitBytes ? QString::fromStdString(history::limitText(*billing.limitBytes)) : QString()},
         {history::billing_keys::kLimitCounts,
          QString::fromUtf8(history::limitCountingText(billing.counting).data(),
                            static_cast<qsizetype>(history::limitCountingText(billing.counting).size()))}}};
}

QString alertedText(const history::AlertRecord& alerted)
{
    return QString::fromStdString(alerted.toText());
}

// The settings as entries, for a file written afresh.
IniEntries entriesOf(const PelloraSettings& settings)
{
    IniEntries entries;
    setIniEntry(entries, setting_keys::kRememberPosition, iniWritten(settings.rememberPosition));
    // Without a known position both keys are left out, since 0, 0 would be a position like any
    // other.
    if (settings.lastPosition) {
        setIniEntry(entries, setting_keys::kLastX, iniWritten(static_cast<int>(settings.lastPosition->x())));
        setIniEntry(entries, setting_keys::kLastY, iniWritten(static_cast<int>(settings.lastPosition->y())));
    }
    setIniEntry(entries, setting_keys::kCountedInterfaces, iniWritten(storedInterfaces(settings.interfaces)));
    setIniEntry(entries, setting_keys::kKeepHistory, iniWritten(settings.keepHistory));
    for (const auto& [key, value] : billingEntries(settings.billing))
        setIniEntry(entries, key, iniWritten(value));
    if (settings.alerted.cycleFirst.isValid())
        setIniEntry(entries, setting_keys::kAlerted, iniWritten(alertedText(settings.alerted)));
    if (settings.historyWindowSize) {
        setIniEntry(entries, setting_keys::kHistoryWindowWidth,
                    iniWritten(settings.historyWindowSize->width()));
        setIniEntry(entries, setting_keys::kHistoryWindowHeight,
                    iniWritten(settings.historyWindowSize->height()));
    }
    return entries;
}

} // namespace

SettingsStore::SettingsStore(const QString& path) : path_(path)
{
    Contents contents = readContents(path_);
    if (contents.state == Contents::State::Damaged) {
        writable_ = moveAside(path_);
        report(QStringLiteral("the settings file %1 %2; using the defaults, %3")
                   .arg(path_, contents.fault,
                        writable_ ? QStringLiteral("it is kept as %1.bad").arg(path_)
                                  : QStringLiteral("not saving changes")));
        // values_ keeps its defaults, and entries_ and known_ stay empty. If the file was moved
        // aside, the next change finds no file, takes that as unchanged and writes just its own
        // keys.
        return;
    }
    if (contents.state == Contents::State::Settings)
        known_ = std::move(contents.bytes);
    entries_ = std::move(contents.entries);
    // A key the file lacks is handed to parseSettings() as an invalid QVariant, which sets it
    // apart from a key written with an empty value.
    values_ = parseSettings([this](const char* key) {
        const QByteArray* written = findIniEntry(entries_, key);
        return written ? iniValue(*written) : QVariant();
    });
}

QString SettingsStore::defaultPath()
{
    return standardSettingsPath();
}

void SettingsStore::setRememberPosition(bool remember)
{
    // As in the other setters, values_ changes before write(), which may rebuild entries_ from it.
    // The new value stays in force even when saving fails.
    values_.rememberPosition = remember;
    write({{setting_keys::kRememberPosition, remember}});
}

void SettingsStore::setLastPosition(QPointF topLeft)
{
    // Rounded before the comparison because whole numbers are stored: a move from 10.4 to 9.8
    // gives 10 both times and causes no write.
    const QPointF whole(std::round(topLeft.x()), std::round(topLeft.y()));
    if (values_.lastPosition == whole)
        return;
    values_.lastPosition = whole;
    write({{setting_keys::kLastX, static_cast<int>(whole.x())},
           {setting_keys::kLastY, static_cast<int>(whole.y())}});
}

void SettingsStore::setInterfaces(const InterfaceChoice& choice)
{
    values_.interfaces = choice;
    write({{setting_keys::kCountedInterfaces, storedInterfaces(choice)}});
}

void SettingsStore::setKeepHistory(bool keep)
{
    values_.keepHistory = keep;
    write({{setting_keys::kKeepHistory, keep}});
}

void SettingsStore::setBilling(const history::BillingSettings& billing)
{
    values_.billing = billing;
    const auto entries = billingEntries(billing);
    // All three go in one call, so the file is replaced once and never holds half of a billing
    // change.
    write({entries[0], entries[1], entries[2]});
}

void SettingsStore::setAlerted(const history::AlertRecord& alerted)
{
    if (values_.alerted == alerted)
        return;
    values_.alerted = alerted;
    write({{setting_keys::kAlerted, alertedText(alerted)}});
}

void SettingsStore::setHistoryWindowSize(QSize size)
{
    if (values_.historyWindowSize == size)
        return;
    values_.historyWindowSize = size;
    write({{setting_keys::kHistoryWindowWidth, size.width()},
           {setting_keys::kHistoryWindowHeight, size.height()}});
}

void SettingsStore::write(std::initializer_list<std::pair<const char*, QVariant>> entries)
{
    if (!writable_)
        return;
    Contents now = readContents(path_);
    // A settings file has changed when its bytes differ from known_, or when known_ is empty
    // because there was no file before. A damaged one always counts as changed. A missing one does
    // only if known_ holds something, meaning the file was deleted since.
    const bool changed = now.state == Contents::State::Settings
                             ? known_ != now.bytes
                             : now.state == Contents::State::Damaged || known_;
    if (changed) {
        if (now.state == Contents::State::Damaged) {
            writable_ = moveAside(path_);
            report(QStringLiteral("the settings file %1 was changed by something else and %2; %3")
                       .arg(path_, now.fault,
                            writable_ ? QStringLiteral("it is kept as %1.bad and pellora's settings are "
                                                       "written afresh")
                                            .arg(path_)
                                      : QStringLiteral("it cannot be moved aside, not saving changes")));
            if (!writable_)
                return;
        }
        // What someone else wrote is kept; a file that is gone or damaged starts from pellora's own.
        known_.reset();
        // values_ already holds the change being saved, so a file written afresh has the current
        // settings and not just the changed keys.
        entries_ = entriesOf(values_);
        if (now.state == Contents::State::Settings) {
            known_ = std::move(now.bytes);
            // Only entries_ takes over the foreign text. values_ is not parsed again, so a setting
            // edited by hand is kept in the file but takes effect when the store is next opened.
            entries_ = std::move(now.entries);
        }
    }
    for (const auto& [key, value] : entries)
        setIniEntry(entries_, key, iniWritten(value));
    const QByteArray text = iniText(entries_);
    QString error;
    if (!replaceFile(path_, text, error)) {
        // A damaged file moved aside just now leaves no file behind.
        report(QStringLiteral("the settings could not be written to %1 (%2); %3")
                   .arg(path_, error,
                        QFileInfo::exists(path_) ? QStringLiteral("the file is left as it was")
                                                 : QStringLiteral("no settings file is left")));
        // known_ still describes the file before this write, and entries_ keeps the change, so the
        // next write that finds the file unchanged saves both changes together.
        return;
    }
    // Remembered so that the next write recognises the store's own text and does not take it for a
    // foreign change.
    known_ = text;
}

} // namespace pellora
