/*
 * Keeps the settings in memory and mirrors each change to an INI file. Construction opens the file
 * and parses it into values; a damaged file is first moved aside and a fresh one opened in its
 * place. Setters update the values in memory before they write, so a change holds for the session
 * even when it cannot be saved.
 */
#include "app/settings/settings_store.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include <cmath>
#include <cstdio>

namespace pellora {
namespace {

const char* describe(QSettings::Status status)
{
    return status == QSettings::AccessError ? "cannot be read" : "cannot be parsed";
}

// Moves a damaged file out of the way so that writing the defaults never overwrites it; false when
// it stays where it is.
bool keepDamaged(const QString& path, QSettings::Status status)
{
    const QString kept = path + QStringLiteral(".bad");
    // QFile::rename does not overwrite, so an earlier kept copy has to go first; only the latest
    // damaged file survives.
    QFile::remove(kept);
    const bool moved = QFile::rename(path, kept);
    std::fprintf(stderr, "pellora: the settings file %s %s; using the defaults%s\n", qPrintable(path),
                 describe(status),
                 qPrintable(moved ? QStringLiteral(", it is kept as ") + kept
                                  : QStringLiteral(", not saving changes")));
    return moved;
}

std::unique_ptr<QSettings> open(const QString& path)
{
    auto file = std::make_unique<QSettings>(path, QSettings::IniFormat);
    // Qt's default, made explicit: a file is replaced whole through a temporary, never half written.
    file->setAtomicSyncRequired(true);
    return file;
}

} // namespace

SettingsStore::SettingsStore(const QString& path) : file_(open(path))
{
    if (file_->status() != QSettings::NoError) {
        // Taken before the reset, which destroys the object that holds it.
        const QSettings::Status status = file_->status();
        file_.reset();
        writable_ = keepDamaged(path, status);
        file_ = open(path);
        // The damaged file is still in place, so nothing is parsed from it and the values keep
        // their defaults.
        if (!writable_)
            return;
    }
    values_ = parseSettings([this](const char* key) { return file_->value(QLatin1String(key)); });
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/pellora/pellora.conf");
}

void SettingsStore::setRememberPosition(bool remember)
{
    values_.rememberPosition = remember;
    write({{setting_keys::kRememberPosition, remember}});
}

void SettingsStore::setLastPosition(QPointF topLeft)
{
    // Rounded before comparing, so a move from 10.2 to 10.4 stays at 10 and causes no write.
    const QPointF whole(std::round(topLeft.x()), std::round(topLeft.y()));
    if (values_.lastPosition == whole)
        return;
    values_.lastPosition = whole;
    // Both coordinates go in one call and so share a single sync.
    write({{setting_keys::kLastX, static_cast<int>(whole.x())},
           {setting_keys::kLastY, static_cast<int>(whole.y())}});
}

void SettingsStore::setInterfaces(const InterfaceChoice& choice)
{
    values_.interfaces = choice;
    write({{setting_keys::kCountedInterfaces, storedInterfaces(choice)}});
}

void SettingsStore::write(std::initializer_list<std::pair<const char*, QVariant>> entries)
{
    if (!writable_)
        return;
    for (const auto& [key, value] : entries)
        file_->setValue(QLatin1String(key), value);
    // Writes out at once instead of waiting for the event loop, and brings the status checked next
    // up to date.
    file_->sync();
    if (file_->status() != QSettings::NoError)
        std::fprintf(stderr, "pellora: the settings could not be written to %s\n",
                     qPrintable(file_->fileName()));
}

} // namespace pellora
