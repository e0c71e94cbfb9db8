#pragma once

// What a drop target receives: the decoded payload of a drag that started in this application,
// and the drop items of every drag (files and links from other applications included).
#include "kit/async/stream.h"
#include "kit/json/json.h"
#include "ui/quillane/business_logic/drag_and_drop/local_drag_data.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

QT_BEGIN_NAMESPACE
class QMimeData;
QT_END_NAMESPACE

namespace quillane {

class AttachmentSource;

// The MIME type an in-application drag carries its payload under, as JSON text.
inline const QString kLocalDragMimeType = QStringLiteral("application/x-quillane-local-drag+json");

// A data format accepted from other applications and the MIME types it is read from.
struct DropFormat {
    QString name;
    QStringList mimeTypes;
};
// One constant list, in order: file URL, URL, JPEG, PNG, SVG, GIF, WebP, TIFF, BMP, ICO, then
// further file formats. The drop regions register exactly acceptedDropMimeTypes().
const std::vector<DropFormat>& acceptedExternalDropFormats();
QStringList acceptedDropMimeTypes();

// One dropped file as its reader holds it. The name is for display only: it never names a
// path. A local file also has its path, so that it can be read in pieces.
class DataReaderFile {
public:
    virtual ~DataReaderFile() = default;
    // A local file's base name; none for data held in memory.
    virtual std::optional<QString> fileName() const = 0;
    // Its length when known.
    virtual std::optional<std::int64_t> fileSize() const = 0;
    virtual std::optional<QString> localPath() const = 0;
    // Once per file (else kit::StateError "Stream already requested"), not after close()
    // ("Already disposed").
    virtual kit::Stream<QByteArray> getStream() = 0;
    // Closes what the file holds the first time; later calls do nothing.
    virtual void close() = 0;
};

// Reads the file of one drop item.
class ItemDataReader {
public:
    virtual ~ItemDataReader() = default;
    // Calls onFile when the item's own file is ready; an item without a file never calls it.
    // Read errors go to the engine's handler of uncaught errors.
    virtual void getFile(std::function<void(std::shared_ptr<DataReaderFile>)> onFile) = 0;
};

// Readers for the platform's drop items. A file on this machine, delivered on a later turn and
// read in pieces from its path; a path that is not a readable file fails the delivery with
// kit::StateError (to the engine's handler of uncaught errors).
std::shared_ptr<ItemDataReader> localFileDropReader(const QString& path);
// A dropped file whose bytes a platform reader hands over: `content` is listened to once
// (getStream's rules), `release` runs on the first close().
std::shared_ptr<DataReaderFile> streamedDropFile(std::optional<QString> fileName, std::optional<std::int64_t> fileSize,
                                                 std::function<kit::Stream<QByteArray>()> content, std::function<void()> release);

struct DropItem {
    // What the drag source set (absent for drags from other applications).
    std::optional<kit::Json> localData;
    QStringList mimeTypes;
    std::shared_ptr<ItemDataReader> reader;

    bool canProvide(const DropFormat& format) const;
    friend bool operator==(const DropItem&, const DropItem&) = default;
};

// The items of a drop, in order.
class DropSession {
public:
    virtual ~DropSession() = default;
    virtual std::vector<DropItem> items() const = 0;
};

// A Qt drop's data as a session: one item per dropped URL (the first also carries the other
// formats and the local payload), or one item for data without URLs, none for no data. A
// payload that is not JSON text fails with kit::FormatException when the items are read.
class MimeDataDropSession final : public DropSession {
public:
    explicit MimeDataDropSession(const QMimeData& data) : data_(data) {}
    std::vector<DropItem> items() const override;

private:
    const QMimeData& data_;
};

// The drag data an in-application drag source hands to the platform drag.
void writeLocalDragData(QMimeData& data, const LocalDragData& dragData);

class DropData {
public:
    // Decoding failures of the payload reach the caller; absent, non-object or empty local
    // data of the first item gives no local drag data. Later items' local data is not read.
    static DropData fromDropSession(const DropSession& session);

    const std::optional<LocalDragData>& localDragData() const { return localDragData_; }
    const std::vector<DropItem>& dropItems() const { return dropItems_; }

    bool isEmpty() const { return !localDragData_ && dropItems_.empty(); }
    bool isNotEmpty() const { return !isEmpty(); }
    bool hasLocalTask() const { return localDragData_ && localDragData_->is<LocalDragData::Task>(); }
    bool hasExternalDropItems() const;
    // Requests every item's file at once and calls onFile with an attachment source for each
    // file delivered, in the order the deliveries arrive; returns at once.
    void handleDroppedFiles(std::function<void(std::shared_ptr<AttachmentSource>)> onFile) const;

    // "DropData{localDragData: <data or null>, _dropItems: [<n> items]}"
    QString toString() const;
    std::size_t hash() const;
    friend bool operator==(const DropData&, const DropData&) = default;

private:
    DropData(std::optional<LocalDragData> localDragData, std::vector<DropItem> items)
        : localDragData_(std::move(localDragData)), dropItems_(std::move(items)) {}
    std::optional<LocalDragData> localDragData_;
    std::vector<DropItem> dropItems_;
};

}  // namespace quillane
