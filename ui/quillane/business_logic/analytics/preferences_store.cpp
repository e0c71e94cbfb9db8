/*
 * Answers reads from values_, a JSON object in memory, and rewrites the whole file from it.
 * change() is the path of setString(), remove() and clear(): it writes an edited copy at once, or
 * edits values_ alone while writes are held. unwritten_ marks that the file lags behind;
 * writeLater() then keeps one timer going until a write lands.
 */
#include "ui/quillane/business_logic/analytics/preferences_store.h"

#include "kit/async/exception.h"
#include "ui/quillane/utils/private_file.h"

#include <QFile>


namespace quillane {

JsonFilePreferencesStore::JsonFilePreferencesStore(QString path) : path_(std::move(path)) {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) return;
    try {
        auto read = kit::parseJson(file.readAll());
        // JSON that parses but is no object, such as [1], is dropped too, so values_ stays an
        // object and lookups by key hold.
        if (read.is_object()) values_ = std::move(read);
    } catch (const kit::FormatException&) {
        // Unreadable preferences start over; the next change writes a sound file.
    }
}

std::optional<QString> JsonFilePreferencesStore::getString(const QString& key) {
    auto it = values_.find(key.toStdString());
    // A value that is no text, say 5, reads as absent, yet keys() still lists it.
    if (it == values_.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

void JsonFilePreferencesStore::setString(const QString& key, const QString& value) {
    change([&](kit::Json& values) { values[key.toStdString()] = value.toStdString(); });
}

void JsonFilePreferencesStore::remove(const QString& key) {
    if (!values_.contains(key.toStdString())) return;
    change([&](kit::Json& values) { values.erase(key.toStdString()); });
}

QStringList JsonFilePreferencesStore::keys() {
    QStringList all;
    for (auto it = values_.begin(); it != values_.end(); ++it) all.push_back(QString::fromStdString(it.key()));
    return all;
}

void JsonFilePreferencesStore::clear() {
    change([](kit::Json& values) { values = kit::Json::object(); });
}

void JsonFilePreferencesStore::releaseWrites() {
    // Cleared before the write, so after a throw the store is no longer held, while unwritten_
    // stays true.
    held_ = false;
    if (!unwritten_) return;
    const PrivateFileWrite written = writePrivateFile(path_, QByteArray::fromStdString(kit::dumpJson(values_)));
    if (written == PrivateFileWrite::failed) throw kit::StateError(QStringLiteral("Could not write the preferences file ") + path_);
    unwritten_ = written != PrivateFileWrite::written;
    if (unwritten_) writeLater();
}

void JsonFilePreferencesStore::change(const std::function<void(kit::Json&)>& edit) {
    if (held_) {
        edit(values_);
        unwritten_ = true;
        return;
    }
    // Written first, so that a failed write leaves the values as they were.
    auto next = values_;
    edit(next);
    const PrivateFileWrite written = writePrivateFile(path_, QByteArray::fromStdString(kit::dumpJson(next)));
    if (written == PrivateFileWrite::failed) throw kit::StateError(QStringLiteral("Could not write the preferences file ") + path_);
    values_ = std::move(next);
    unwritten_ = written != PrivateFileWrite::written;
    // Refused by the storage: kept in memory and written once there is room.
    if (unwritten_) writeLater();
}

void JsonFilePreferencesStore::writeLater() {
    if (retry_) return;
    // If the callback runs after the store is gone, alive_ went with it: the weak pointer has
    // expired and the callback returns before it touches a member.
    retry_ = kit::currentTimers().startTimer(kRetryPeriod, [this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.expired()) return;
        // Emptied first, or writeLater() below would take this timer for a pending one and start
        // none.
        retry_.reset();
        // Held writes go with their release; a change written meanwhile took these along.
        if (held_ || !unwritten_) return;
        // No caller waits here for an error, so a failed write is tried again just like a refused
        // one.
        if (writePrivateFile(path_, QByteArray::fromStdString(kit::dumpJson(values_))) == PrivateFileWrite::written) {
            unwritten_ = false;
            return;
        }
        writeLater();
    });
}

void JsonFilePreferencesStore::writeBack() {
    if (QFile::exists(path_)) return;
    try {
        write(values_);
        unwritten_ = false;
    } catch (const kit::StateError&) {
        // The folder cannot take it either; the next change tries again.
    }
}

void JsonFilePreferencesStore::write(const kit::Json& values) {
    if (!replacePrivateFile(path_, QByteArray::fromStdString(kit::dumpJson(values))))
        throw kit::StateError(QStringLiteral("Could not write the preferences file ") + path_);
}

}  // namespace quillane
