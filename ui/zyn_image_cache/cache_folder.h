#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace zyn {

// What a sidecar records of one cached URL. Times are microseconds since the epoch.
struct CacheRecord {
    QString url;
    std::int64_t fetchedAt = 0;
    std::int64_t lastUsed = 0;
    std::int64_t size = 0;
    friend bool operator==(const CacheRecord&, const CacheRecord&) = default;
};

// The cache folder on disk, shared by every engine of both processes: one data file per URL,
// named by the SHA-256 of the URL in hexadecimal, and beside it a small JSON sidecar
// ("<name>.json") with the URL, fetch time, last use and size. Files are written through
// QSaveFile (complete or not at all), the data before its sidecar, so a sidecar always names a
// complete file. There is no shared index: each process lists the sidecars.
class CacheFolder {
public:
    explicit CacheFolder(QString path);

    const QString& path() const { return path_; }
    static QString fileNameFor(const QString& url);

    // The sidecar of a URL, if there is one that reads (a broken one counts as none).
    std::optional<CacheRecord> readRecord(const QString& url) const;
    // Every readable sidecar of the folder.
    std::vector<CacheRecord> readAll() const;
    // The cached bytes, or none when the file is gone (another process evicted it).
    std::optional<QByteArray> readData(const QString& url) const;
    // Stores the bytes and their sidecar; false when the disk refused.
    bool write(const CacheRecord& record, const QByteArray& data) const;
    // Rewrites only the sidecar (last-use times); skipped when the entry is gone.
    bool writeRecord(const CacheRecord& record) const;
    // Removes the sidecar first (the entry stops existing for every reader), then the data.
    void remove(const QString& url) const;
    void removeAll() const;

private:
    QString dataPath(const QString& url) const;
    QString sidecarPath(const QString& url) const;
    bool ensureFolder() const;

    QString path_;
};

}  // namespace zyn
