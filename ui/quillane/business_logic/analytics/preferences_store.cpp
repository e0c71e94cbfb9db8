#include "ui/quillane/business_logic/analytics/preferences_store.h"

#include "kit/async/exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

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

void JsonFilePreferencesStore::write(const kit::Json& values) {
    const QFileInfo target(path_);
    QDir().mkpath(target.absolutePath());
    // A temporary file is private (0600) from its creation; renaming it over the old file
    // replaces the preferences in one step.
    QTemporaryFile file(target.absoluteFilePath() + QStringLiteral(".XXXXXX"));
    const QByteArray text = QByteArray::fromStdString(kit::dumpJson(values));
    bool written = file.open() && file.write(text) == text.size() && file.flush();
    if (written) {
        file.setAutoRemove(false);
        file.close();
        written = ::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) == 0;
        if (!written) QFile::remove(file.fileName());
    }
    if (!written) throw kit::StateError(QStringLiteral("Could not write the preferences file ") + path_);
}

}  // namespace quillane
