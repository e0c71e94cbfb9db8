/*
 * Clipboard items are matched against the caller's data formats and then read as values or as
 * files. A system read opens a reader, fetches its items and their descriptions, and wraps each in
 * an item reader without loading any values. File reads try a file URI, then a virtual file, then
 * plain data, and hand the caller one file interface over whichever was found. Progress is
 * returned at once, while the file or the error comes later through a callback; a null progress
 * from a file read means nothing matched and neither callback will run.
 */
#include "ui/zyn_clipboard/clipboard_reader.h"

#include "kit/async/exception.h"
#include "kit/engine/engine_instance.h"

#include <algorithm>

namespace zyn {

using panecraft::Value;

namespace {

// A value's whole content.
class ValueFile final : public DataReaderFile {
public:
    explicit ValueFile(QByteArray bytes) : bytes_(std::move(bytes)) {}
    std::optional<QString> fileName() const override { return std::nullopt; }
    std::optional<std::int64_t> fileSize() const override { return bytes_.size(); }
    // A copy: QCoro moves from a co_returned non-const lvalue, which would empty the file.
    QCoro::Task<QByteArray> readAll() override {
        QByteArray all = bytes_;
        co_return all;
    }
    // Nothing to release: the bytes stay, so this file can be read again even after closing.
    void close() override {}

private:
    QByteArray bytes_;
};

// A virtual file read chunk by chunk; closed after its end, or by close().
class VirtualFileAdapter final : public DataReaderFile {
public:
    explicit VirtualFileAdapter(std::shared_ptr<VirtualFile> file) : file_(std::move(file)) {}
    // Releases the underlying file also when the receiver of the callback never reads it.
    ~VirtualFileAdapter() override { close(); }
    std::optional<QString> fileName() const override { return file_->fileName(); }
    std::optional<std::int64_t> fileSize() const override { return file_->fileSize(); }
    QCoro::Task<QByteArray> readAll() override {
        // Tested first, so a second call during a read reports the running stream even if the file
        // was closed meanwhile.
        if (streaming_) throw kit::StateError(QStringLiteral("Stream already requested"));
        if (disposed_) throw kit::StateError(QStringLiteral("Already disposed"));
        // Set before the first suspension, so that an overlapping call is refused instead of
        // taking chunks from this one.
        streaming_ = true;
        QByteArray all;
        // Keeps the error so that one cleanup path serves both success and failure; chunks read
        // before a failure are dropped.
        std::exception_ptr failure;
        try {
            for (;;) {
                const QByteArray chunk = co_await file_->readNext();
                if (chunk.isEmpty()) break;
                all += chunk;
            }
        } catch (...) {
            failure = std::current_exception();
        }
        streaming_ = false;
        close();
        if (failure) std::rethrow_exception(failure);
        co_return all;
    }
    void close() override {
        // Closing can come from the end of a read, from the owner and from the destructor; only
        // the first reaches the file.
        if (disposed_) return;
        disposed_ = true;
        file_->close();
    }
    bool streaming() const { return streaming_; }

private:
    std::shared_ptr<VirtualFile> file_;
    bool disposed_ = false;
    bool streaming_ = false;
};

}  // namespace

// The manager pointer in info is dereferenced here and must not be null.
ItemDataReader::ItemDataReader(DataReaderItemInfo info)
    : item_(*info.manager, info.item),
      formats_(std::move(info.formats)),
      receivers_(std::move(info.virtualFileReceivers)),
      fileUriFormat_(std::move(info.fileUriFormat)) {}

std::vector<QString> ItemDataReader::platformFormats() const {
    auto out = formats_;
    if (fileUriFormat_) out.push_back(*fileUriFormat_);
    return out;
}

// The item's order decides first, and the position in each format's own identifier list breaks
// ties. If the item offers A then B, X decodes B, A and Y decodes A, then at A Y matches at
// position 0 and X at 1, giving Y, X.
std::vector<const DataFormat*> ItemDataReader::getFormats(const std::vector<const DataFormat*>& formats) const {
    std::vector<const DataFormat*> working = formats;
    std::vector<const DataFormat*> result;
    for (const QString& platformFormat : platformFormats()) {
        std::vector<std::pair<std::ptrdiff_t, const DataFormat*>> matching;
        for (const DataFormat* format : working) {
            const auto decoding = format->decodingFormats();
            auto at = std::find(decoding.begin(), decoding.end(), platformFormat);
            if (at != decoding.end()) matching.emplace_back(at - decoding.begin(), format);
        }
        // Stable, so formats that match at the same position keep the caller's order.
        std::stable_sort(matching.begin(), matching.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [position, format] : matching) {
            result.push_back(format);
            // A matched format leaves the working list, so a later platform format cannot add it
            // again.
            working.erase(std::find(working.begin(), working.end(), format));
        }
    }
    return result;
}

// Here the format's order wins, not the item's: for a format that decodes B, A and an item that
// offers A, B the answer is B.
std::optional<QString> ItemDataReader::chooseFormat(const DataFormat& format) const {
    for (const QString& candidate : format.decodingFormats())
        if (std::find(formats_.begin(), formats_.end(), candidate) != formats_.end()) return candidate;
    return std::nullopt;
}

// The shared cell outlives this call and is filled by the first data request; a decoder that asks
// for several formats still yields the progress of the first.
PlatformDataProvider ItemDataReader::dataProvider(std::shared_ptr<std::shared_ptr<ReadProgress>> firstProgress) const {
    // Copied so that the returned function does not depend on this reader staying alive.
    DataReaderItem item = item_;
    return [item, firstProgress](const QString& format) -> QCoro::Task<Value> {
        auto [data, progress] = item.getDataForFormat(format);
        if (!*firstProgress) *firstProgress = progress;
        // A structured binding is not moved implicitly on return, and the task cannot be copied.
        return std::move(data);
    };
}

void ItemDataReader::fail(const ErrorCallback& onError, std::exception_ptr error) {
    if (onError) onError(error);
    else kit::reportError(error);
}

std::shared_ptr<ReadProgress> ItemDataReader::getFile(const SimpleFileFormat* format,
                                                      std::function<void(std::shared_ptr<DataReaderFile>)> callback,
                                                      ErrorCallback onError) const {
    // Declared at function level because format may point into it until the function returns; the
    // asynchronous parts capture only the callbacks.
    std::optional<SimpleFileFormat> made;
    if (!format) {
        SimpleFileFormat::Lists lists;
        // Without a requested format the strongest source alone fills the list: the file URI, else
        // the virtual files, else everything the item offers.
        if (fileUriFormat_) lists.fallback = {*fileUriFormat_};
        else if (!receivers_.empty())
            for (const auto& r : receivers_) lists.fallback.push_back(r->format());
        else lists.fallback = platformFormats();
        if (lists.fallback.empty()) return nullptr;
        // The made format's identifiers are its fallback list on every platform.
        made.emplace(std::move(lists));
        format = &*made;
    }
    if (fileUriFormat_ && format->canDecode(*fileUriFormat_)) {
        return getValue<QUrl>(
            Formats::fileUri(),
            [callback, onError](std::optional<QUrl> uri) {
                if (!uri) {
                    fail(onError, std::make_exception_ptr(kit::StateError(QStringLiteral("Could not retrieve URI"))));
                    return;
                }
                callback(std::make_shared<VirtualFileAdapter>(VirtualFile::fromFileUri(*uri)));
            },
            onError);
    }
    for (const auto& receiver : receivers_) {
        if (!format->canDecode(receiver->format())) continue;
        auto [file, progress] = receiver->receiveVirtualFile();
        // The lambda captures nothing and takes its state as parameters: those are kept in the
        // coroutine's frame, while captures would die with the temporary lambda at the first
        // suspension.
        kit::startDetached([](QCoro::Task<std::shared_ptr<VirtualFile>> file, std::function<void(std::shared_ptr<DataReaderFile>)> callback,
                              ErrorCallback onError) -> QCoro::Task<> {
            std::shared_ptr<VirtualFile> opened;
            try {
                opened = co_await std::move(file);
            } catch (...) {
                fail(onError, std::current_exception());
                co_return;
            }
            callback(std::make_shared<VirtualFileAdapter>(std::move(opened)));
        }(std::move(file), callback, onError));
        return progress;
    }
    const auto& receives = format->receiverFormats();
    // The item's order picks the data: the first offered format that the file format receives is
    // used, and later ones are not tried if its read fails.
    for (const QString& offered : formats_) {
        if (std::find(receives.begin(), receives.end(), offered) == receives.end()) continue;
        auto [data, progress] = item_.getDataForFormat(offered);
        kit::startDetached([](QCoro::Task<Value> data, std::function<void(std::shared_ptr<DataReaderFile>)> callback,
                              ErrorCallback onError) -> QCoro::Task<> {
            Value value;
            try {
                value = co_await std::move(data);
            } catch (...) {
                fail(onError, std::current_exception());
                co_return;
            }
            // Stays empty for a null value, so the caller then gets an empty file and not an
            // error.
            QByteArray bytes;
            if (const auto* s = value.as_string()) {
                bytes = QByteArray::fromStdString(*s);
            } else if (const auto* b = value.as_u8_list()) {
                bytes = QByteArray(reinterpret_cast<const char*>(b->data()), qsizetype(b->size()));
            } else if (!value.is_null()) {
                // The caller waits for its callback or its error: an unexpected value is an error
                // of this read, not of the engine.
                fail(onError, std::make_exception_ptr(kit::StateError(QStringLiteral("Unexpected data type: ") +
                                                                      QString::fromStdString(value.debug()))));
                co_return;
            }
            callback(std::make_shared<ValueFile>(std::move(bytes)));
        }(std::move(data), callback, onError));
        return progress;
    }
    return nullptr;
}

bool ClipboardReader::canProvide(const DataFormat& format) const {
    return std::any_of(items_.begin(), items_.end(), [&](const auto& item) { return item->canProvide(format); });
}

std::shared_ptr<ReadProgress> ClipboardReader::getFile(const SimpleFileFormat& format,
                                                       std::function<void(std::shared_ptr<DataReaderFile>)> callback,
                                                       ErrorCallback onError) const {
    // The first item that can provide the format is the only one asked.
    for (const auto& item : items_)
        if (item->canProvide(format)) return item->getFile(&format, std::move(callback), std::move(onError));
    return nullptr;
}

SystemClipboard& SystemClipboard::of(kit::EngineInstance& engine) {
    return engine.object<SystemClipboard>([&] { return new SystemClipboard(engine); });
}

QCoro::Task<std::shared_ptr<ClipboardReader>> SystemClipboard::read() {
    auto reader = co_await ClipboardReaderChannel::of(engine_).newClipboardReader();
    auto items = co_await reader->getItems();
    // Brings the formats and virtual file receivers of each item; the item readers built below
    // take them over.
    auto infos = co_await DataReaderItem::getItemInfo(items, std::nullopt);
    std::vector<std::shared_ptr<ItemDataReader>> readers;
    for (auto& info : infos) readers.push_back(std::make_shared<ItemDataReader>(std::move(info)));
    co_return std::make_shared<ClipboardReader>(std::move(readers));
}

}  // namespace zyn
