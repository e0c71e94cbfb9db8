#include "ui/zyn_image_cache/cache_folder.h"

#include "kit/json/json.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace zyn {

namespace {

constexpr const char* sidecarSuffix = ".json";

std::optional<CacheRecord> parseRecord(const QByteArray& text) {
    try {
        const kit::Json json = kit::parseJson(text);
        CacheRecord record;
        record.url = QString::fromStdString(json.at("url").get<std::string>());
        record.fetchedAt = json.at("fetchedAt").get<std::int64_t>();
        record.lastUsed = json.at("lastUsed").get<std::int64_t>();
        record.size = json.at("size").get<std::int64_t>();
        return record;
    } catch (...) {
        return std::nullopt;
    }
}

QByteArray recordText(const CacheRecord& record) {
    kit::Json json;
    json["url"] = record.url.toStdString();
    json["fetchedAt"] = record.fetchedAt;
    json["lastUsed"] = record.lastUsed;
    json["size"] = record.size;
    return QByteArray::fromStdString(kit::dumpJson(json));
}

bool saveFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace

CacheFolder::CacheFolder(QString path) : path_(std::move(path)) {}

QString CacheFolder::fileNameFor(const QString& url) {
    return QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString CacheFolder::dataPath(const QString& url) const { return path_ + '/' + fileNameFor(url); }
QString CacheFolder::sidecarPath(const QString& url) const { return dataPath(url) + sidecarSuffix; }

bool CacheFolder::ensureFolder() const { return QDir().mkpath(path_); }

std::optional<CacheRecord> CacheFolder::readRecord(const QString& url) const {
    QFile file(sidecarPath(url));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    auto record = parseRecord(file.readAll());
    // A sidecar names its URL; one that names another is not this URL's.
    if (!record || record->url != url) return std::nullopt;
    return record;
}

std::vector<CacheRecord> CacheFolder::readAll() const {
    std::vector<CacheRecord> records;
    const QDir dir(path_);
    for (const QString& name : dir.entryList({QStringLiteral("*") + sidecarSuffix}, QDir::Files)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) continue;
        if (auto record = parseRecord(file.readAll()); record && fileNameFor(record->url) + sidecarSuffix == name) {
            records.push_back(std::move(*record));
        }
    }
    return records;
}

std::optional<QByteArray> CacheFolder::readData(const QString& url) const {
    QFile file(dataPath(url));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

bool CacheFolder::write(const CacheRecord& record, const QByteArray& data) const {
    if (!ensureFolder()) return false;
    return saveFile(dataPath(record.url), data) && saveFile(sidecarPath(record.url), recordText(record));
}

bool CacheFolder::writeRecord(const CacheRecord& record) const {
    if (!QFile::exists(dataPath(record.url)) || !QFile::exists(sidecarPath(record.url))) return false;
    return saveFile(sidecarPath(record.url), recordText(record));
}

void CacheFolder::remove(const QString& url) const {
    QFile::remove(sidecarPath(url));
    QFile::remove(dataPath(url));
}

void CacheFolder::removeAll() const {
    QDir dir(path_);
    for (const QString& name : dir.entryList({QStringLiteral("*") + sidecarSuffix}, QDir::Files)) dir.remove(name);
    // Data files are named by 64 hexadecimal digits; nothing else in the folder is touched.
    for (const QString& name : dir.entryList(QDir::Files)) {
        if (name.size() == 64 && !name.contains('.')) dir.remove(name);
    }
}

}  // namespace zyn
