/*
 * Turns the MIME data of a drop into drop items and turns those items into attachment sources. A
 * session yields one item per URL, or a single item for data without URLs, each with a reader that
 * works later, on the event loop. DropData decodes the payload of the first item only, then
 * handleDroppedFiles asks the readers for their files and wraps each delivered file for the
 * attachment code. A delivered file gives out its stream once and is closed through the callback
 * handed along with the source. Failures while a file is opened for delivery go to the error hook
 * that was current when it was requested.
 */
#include "ui/quillane/business_logic/drag_and_drop/drop_data.h"

#include "kit/async/detached.h"
#include "kit/async/operation_errors.h"
#include "ui/quillane/business_logic/attachments/attachment_source.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

namespace quillane {

namespace {

// The format table, memoryReader and the items made for further URLs all compare against this one
// spelling.
const QString kUriList = QStringLiteral("text/uri-list");

// The payload of a drop's first item, when the drag started here.
std::optional<kit::Json> localDataOf(const QMimeData& data) {
    // An absent format is the normal case for drags from other applications and gives no value,
    // while a format that is present but does not parse throws out of items().
    if (!data.hasFormat(kLocalDragMimeType)) return std::nullopt;
    return kit::parseJson(data.data(kLocalDragMimeType));
}

// Holds the rules the three kinds of file share: one stream per file, none after closing, one
// release. Subclasses supply only content() and, where they hold something, release(), so neither
// needs to guard against repeated calls.
class FileBase : public DataReaderFile {
public:
    kit::Stream<QByteArray> getStream() override {
        // Checked before the stream flag, so a closed file reports "Already disposed" whether or
        // not it was streamed.
        if (closed_) throw kit::StateError(QStringLiteral("Already disposed"));
        // The exchange marks the stream as taken and tests the old value in one step: the first
        // call sees false and goes on, the second sees true and throws.
        if (std::exchange(streamed_, true)) throw kit::StateError(QStringLiteral("Stream already requested"));
        return content();
    }
    void close() override {
        // The flag is set before release() runs, so a release callback that calls close() again
        // returns here instead of releasing twice.
        if (std::exchange(closed_, true)) return;
        release();
    }

protected:
    virtual kit::Stream<QByteArray> content() = 0;
    virtual void release() {}

private:
    bool streamed_ = false;
    bool closed_ = false;
};

// A file on this machine, opened when its stream is listened to.
class LocalFile final : public FileBase {
public:
    explicit LocalFile(QString path) : path_(std::move(path)) {}
    std::optional<QString> fileName() const override { return QFileInfo(path_).fileName(); }
    // Looked up on disk at each call, so a file deleted since the drop has no size rather than a
    // stale one.
    std::optional<std::int64_t> fileSize() const override {
        const QFileInfo info(path_);
        if (!info.exists()) return std::nullopt;
        return info.size();
    }
    std::optional<QString> localPath() const override { return path_; }

private:
    kit::Stream<QByteArray> content() override {
        // The stream's callback captures the shared QFile, not this object, so it can still run
        // after the LocalFile itself is gone.
        auto file = file_;
        file->setFileName(path_);
        return kit::Stream<QByteArray>::create(false, [file](const auto& sink) {
            // A failure to open arrives as an error on the stream, followed by its end, and is not
            // thrown at whoever called getStream().
            if (!file->open(QIODevice::ReadOnly)) {
                sink->addError(std::make_exception_ptr(kit::StateError(QStringLiteral("Cannot open the dropped file: ") + file->errorString())));
                sink->close();
                return;
            }
            while (!file->atEnd()) {
                const QByteArray chunk = file->read(AttachmentSource::kFileChunkBytes);
                // A read can return nothing while atEnd() is still false, for instance after a
                // device error; without this exit the loop would never finish.
                if (chunk.isEmpty()) break;
                sink->add(chunk);
            }
            sink->close();
        });
    }
    // Closes the same QFile the stream's callback reads from; closing one that was never opened
    // has no effect.
    void release() override { file_->close(); }

    QString path_;
    std::shared_ptr<QFile> file_ = std::make_shared<QFile>();
};

// Data a drop holds in memory (an image dragged out of a browser, say).
class MemoryFile final : public FileBase {
public:
    explicit MemoryFile(QByteArray bytes) : bytes_(std::move(bytes)) {}
    std::optional<QString> fileName() const override { return std::nullopt; }
    std::optional<std::int64_t> fileSize() const override { return bytes_.size(); }
    std::optional<QString> localPath() const override { return std::nullopt; }

private:
    kit::Stream<QByteArray> content() override { return kit::Stream<QByteArray>::value(bytes_); }
    QByteArray bytes_;
};

// A file whose bytes come from elsewhere (a platform reader).
class StreamedFile final : public FileBase {
public:
    // `content` is called without a check when the stream is requested, so it must hold a
    // function; `release` may be empty.
    StreamedFile(std::optional<QString> fileName, std::optional<std::int64_t> fileSize, std::function<kit::Stream<QByteArray>()> content,
                 std::function<void()> release)
        : fileName_(std::move(fileName)), fileSize_(fileSize), content_(std::move(content)), release_(std::move(release)) {}
    std::optional<QString> fileName() const override { return fileName_; }
    std::optional<std::int64_t> fileSize() const override { return fileSize_; }
    std::optional<QString> localPath() const override { return std::nullopt; }

private:
    kit::Stream<QByteArray> content() override { return content_(); }
    void release() override {
        if (release_) release_();
    }

    std::optional<QString> fileName_;
    std::optional<std::int64_t> fileSize_;
    std::function<kit::Stream<QByteArray>()> content_;
    std::function<void()> release_;
};

// Delivers its file on a later turn of the event loop, as a platform reader would.
class PostedReader final : public ItemDataReader {
public:
    using Open = std::function<std::shared_ptr<DataReaderFile>()>;
    // `open` runs when the file is delivered, not when the reader is built, and it runs again for
    // each getFile() call, so each call gets its own file object. Returning null means the item
    // has no file.
    explicit PostedReader(Open open) : open_(std::move(open)) {}
    void getFile(std::function<void(std::shared_ptr<DataReaderFile>)> onFile) override {
        // The lambda takes copies of everything it needs because the reader may be destroyed
        // before the timer fires. The error hook is read here, in the caller's context; on the
        // later turn another one could be current.
        QTimer::singleShot(0, [open = open_, onFile = std::move(onFile), hook = kit::currentErrorHook()] {
            std::shared_ptr<DataReaderFile> file;
            try {
                file = open();
            } catch (...) {
                // An exception must not leave a timer callback, where no caller of getFile() is
                // left to catch it, so it is passed to the captured hook and onFile is not called.
                hook(std::current_exception());
                return;
            }
            if (file) onFile(std::move(file));
        });
    }

private:
    Open open_;
};

std::shared_ptr<ItemDataReader> localFileReader(const QString& path) {
    return std::make_shared<PostedReader>([path]() -> std::shared_ptr<DataReaderFile> {
        // Tested at delivery, so a file removed after the drop is caught as well. A folder or a
        // missing path fails here; a file that exists but cannot be opened passes and fails later,
        // as an error on its stream. The message carries the file name without its folder.
        if (!QFileInfo(path).isFile()) throw kit::StateError(QStringLiteral("The dropped file is not readable: ") + QFileInfo(path).fileName());
        return std::make_shared<LocalFile>(path);
    });
}

// A reader for the first accepted image or file format the data offers in memory; none when
// it offers none.
std::shared_ptr<ItemDataReader> memoryReader(const QMimeData& data) {
    // The order of the format table decides which representation wins: data offering both
    // image/png and image/jpeg is read as JPEG, because that entry comes first.
    for (const auto& format : acceptedExternalDropFormats()) {
        for (const auto& type : format.mimeTypes) {
            // Links and text types are passed over, so a dragged text selection produces no file
            // even though its types are in the table.
            if (type == kUriList || type.startsWith(QStringLiteral("text/")) || !data.hasFormat(type)) continue;
            // The bytes are fetched now, since the reader delivers on a later turn, when the
            // QMimeData of the drop may no longer exist.
            const QByteArray bytes = data.data(type);
            return std::make_shared<PostedReader>([bytes] { return std::make_shared<MemoryFile>(bytes); });
        }
    }
    // Nothing usable still gives a reader, but one that opens to null, so its getFile() never
    // calls back.
    return std::make_shared<PostedReader>([] { return std::shared_ptr<DataReaderFile>(); });
}

}  // namespace

std::shared_ptr<ItemDataReader> localFileDropReader(const QString& path) { return localFileReader(path); }

std::shared_ptr<DataReaderFile> streamedDropFile(std::optional<QString> fileName, std::optional<std::int64_t> fileSize,
                                                 std::function<kit::Stream<QByteArray>()> content, std::function<void()> release) {
    return std::make_shared<StreamedFile>(std::move(fileName), fileSize, std::move(content), std::move(release));
}

const std::vector<DropFormat>& acceptedExternalDropFormats() {
    // Built on first use and then shared by reference. The order is meaningful, because
    // memoryReader takes the first entry that matches.
    static const std::vector<DropFormat> formats{
        {QStringLiteral("fileUri"), {kUriList}},
        {QStringLiteral("uri"), {QStringLiteral("text/x-moz-url"), kUriList, QStringLiteral("text/plain"), QStringLiteral("text/plain;charset=utf-8")}},
        {QStringLiteral("jpeg"), {QStringLiteral("image/jpeg")}},
        {QStringLiteral("png"), {QStringLiteral("image/png")}},
        {QStringLiteral("svg"), {QStringLiteral("image/svg+xml")}},
        {QStringLiteral("gif"), {QStringLiteral("image/gif")}},
        {QStringLiteral("webp"), {QStringLiteral("image/webp")}},
        {QStringLiteral("tiff"), {QStringLiteral("image/tiff")}},
        {QStringLiteral("bmp"), {QStringLiteral("image/bmp")}},
        {QStringLiteral("ico"), {QStringLiteral("image/x-icon"), QStringLiteral("image/vnd.microsoft.icon")}},
        {QStringLiteral("pdf"), {QStringLiteral("application/pdf")}},
        {QStringLiteral("zip"), {QStringLiteral("application/zip")}},
        {QStringLiteral("mp4"), {QStringLiteral("video/mp4")}},
        {QStringLiteral("mov"), {QStringLiteral("video/quicktime")}},
        {QStringLiteral("mp3"), {QStringLiteral("audio/mpeg")}},
        {QStringLiteral("wav"), {QStringLiteral("audio/wav"), QStringLiteral("audio/x-wav")}},
        {QStringLiteral("csv"), {QStringLiteral("text/csv")}},
        {QStringLiteral("json"), {QStringLiteral("application/json")}},
        {QStringLiteral("docx"), {QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document")}},
        {QStringLiteral("xlsx"), {QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")}},
        {QStringLiteral("pptx"), {QStringLiteral("application/vnd.openxmlformats-officedocument.presentationml.presentation")}},
    };
    return formats;
}

QStringList acceptedDropMimeTypes() {
    QStringList types{kLocalDragMimeType};
    for (const auto& format : acceptedExternalDropFormats()) {
        for (const auto& type : format.mimeTypes) {
            // A type may belong to several formats: text/uri-list is listed under both "fileUri"
            // and "uri" but is added once.
            if (!types.contains(type)) types << type;
        }
    }
    return types;
}

// One shared MIME type is enough: an item with only text/plain can provide "uri", though none of
// that format's other types is present.
bool DropItem::canProvide(const DropFormat& format) const {
    for (const auto& type : mimeTypes) {
        if (format.mimeTypes.contains(type)) return true;
    }
    return false;
}

std::vector<DropItem> MimeDataDropSession::items() const {
    const QStringList formats = data_.formats();
    if (formats.isEmpty()) return {};
    auto localData = localDataOf(data_);
    std::vector<DropItem> items;
    // QMimeData derives these from its text/uri-list data, so the list is empty for drags that
    // carry only text or image bytes.
    const auto urls = data_.urls();
    for (const auto& url : urls) {
        DropItem item;
        // An empty `items` marks the first URL, so both tests must come before the push_back. With
        // two URLs and a local payload, item 0 gets the full format list and the payload, and item
        // 1 gets text/uri-list alone and no payload.
        item.mimeTypes = items.empty() ? formats : QStringList{kUriList};
        if (items.empty()) item.localData = localData;
        // A web link stays in the list as an item, but its reader opens to null and no attachment
        // comes of it.
        item.reader = url.isLocalFile() ? localFileReader(url.toLocalFile())
                                        : std::make_shared<PostedReader>([] { return std::shared_ptr<DataReaderFile>(); });
        items.push_back(std::move(item));
    }
    // Reached with an empty list only when there were no URLs, so the payload has not been used
    // yet and can be moved.
    if (items.empty()) items.push_back(DropItem{std::move(localData), formats, memoryReader(data_)});
    return items;
}

void writeLocalDragData(QMimeData& data, const LocalDragData& dragData) {
    data.setData(kLocalDragMimeType, kit::dumpJsonText(dragData.toJson()).toUtf8());
}

DropData DropData::fromDropSession(const DropSession& session) {
    auto items = session.items();
    std::optional<LocalDragData> local;
    // An empty object counts as no payload, so {} gives no local drag data, while a non-empty
    // object with wrong keys throws from fromJson.
    if (!items.empty() && items.front().localData && items.front().localData->is_object() && !items.front().localData->empty()) {
        local = LocalDragData::fromJson(*items.front().localData);
    }
    return DropData(std::move(local), std::move(items));
}

bool DropData::hasExternalDropItems() const {
    for (const auto& item : dropItems_) {
        for (const auto& format : acceptedExternalDropFormats()) {
            if (item.canProvide(format)) return true;
        }
    }
    return false;
}

void DropData::handleDroppedFiles(std::function<void(std::shared_ptr<AttachmentSource>)> onFile) const {
    for (const auto& item : dropItems_) {
        if (!item.reader) continue;
        item.reader->getFile([onFile](std::shared_ptr<DataReaderFile> file) {
            // The callback owns a reference to the file, which keeps it alive until the attachment
            // source lets go of the callback.
            const auto close = [file] { file->close(); };
            // With a path the file's own stream is never requested; the source works from the
            // path, and `close` still releases the file.
            if (const auto path = file->localPath()) {
                // Read in pieces as the upload pulls them; the reported name is for display only.
                onFile(AttachmentSource::fromFile(*path, file->fileName(), close));
                return;
            }
            // An unknown size is passed on as 0, so 0 here does not prove that the file is empty.
            onFile(std::make_shared<AttachmentSource>(file->fileName(), file->fileSize().value_or(0), close, file->getStream()));
        });
    }
}

QString DropData::toString() const {
    return QStringLiteral("DropData{localDragData: %1, _dropItems: [%2 items]}")
        .arg(localDragData_ ? localDragData_->toString() : QStringLiteral("null"))
        .arg(dropItems_.size());
}

std::size_t DropData::hash() const {
    std::size_t seed = localDragData_ ? localDragData_->hash() : 0;
    for (const auto& item : dropItems_) {
        // The reader enters by address, matching the defaulted equality, which compares the shared
        // pointers and not what the readers would deliver.
        seed = qHashMulti(seed, item.mimeTypes.join(QLatin1Char(',')), item.localData ? kit::dumpJsonText(*item.localData) : QString(),
                          quintptr(item.reader.get()));
    }
    return seed;
}

}  // namespace quillane
