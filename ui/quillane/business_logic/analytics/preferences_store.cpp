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
        if (read.is_object()) values_ = std::move(read);
    } catch (const kit::FormatException&) {
        // Unreadable preferences start over; the next change writes a sound file.
    }
}

std::optional<QString> JsonFilePreferencesStore::getString(const QString& key) {
    auto it = values_.find(key.toStdString());
    if (it == values_.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

void JsonFilePreferencesStore::setString(const QString& key, const QString& value) {
    auto next = values_;
    next[key.toStdString()] = value.toStdString();
    write(next);
    values_ = std::move(next);
}

void JsonFilePreferencesStore::remove(const QString& key) {
    if (!values_.contains(key.toStdString())) return;
    auto next = values_;
    next.erase(key.toStdString());
    write(next);
    values_ = std::move(next);
}

QStringList JsonFilePreferencesStore::keys() {
    QStringList all;
    for (auto it = values_.begin(); it != values_.end(); ++it) all.push_back(QString::fromStdString(it.key()));
    return all;
}

void JsonFilePreferencesStore::clear() {
    const kit::Json empty = kit::Json::object();
    write(empty);
    values_ = empty;
}

void JsonFilePreferencesStore::write(const kit::Json& values) {
    if (!replacePrivateFile(path_, QByteArray::fromStdString(kit::dumpJson(values))))
        throw kit::StateError(QStringLiteral("Could not write the preferences file ") + path_);
}

}  // namespace quillane
