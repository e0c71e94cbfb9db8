/*
 * Reads clipboard or drag data that the native side holds, through numbered handles sent over a
 * channel. A reader yields items, an item yields its formats and virtual file receivers, and each
 * data request returns a task paired with a progress object. The manager registers that progress
 * before the request goes out, lets native calls update it by id, and ends it when the reply or an
 * error arrives. Item handles share ownership of their reader's handle, whose destruction tells
 * the native side to release it. Handles and files can outlive the manager, so they keep a weak
 * token to it.
 */
#include "ui/zyn_native_extensions/data_reader.h"

#include "ui/zyn_native_extensions/channel_values.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "kit/engine/engine_instance.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <set>
#include <sys/stat.h>

namespace zyn {

using panecraft::Value;
using panecraft::ValueMap;

void ReadProgress::setCancellable(bool value) {
    if (cancellable_ == value) return;
    cancellable_ = value;
    changed_.notify();
}

// Listeners hear only real changes. An unknown fraction differs from 0.0, so going from nullopt to
// 0.0 does notify, while setting 0.5 twice notifies once.
void ReadProgress::setFraction(std::optional<double> value) {
    if (fraction_ == value) return;
    fraction_ = value;
    changed_.notify();
}

DataReaderHandle::DataReaderHandle(ReaderManager& manager, std::int64_t handle, std::int64_t finalizableHandle)
    : manager_(manager), managerAlive_(manager.aliveToken()), handle_(handle), finalizableHandle_(finalizableHandle) {}

// The finalizable token's part: a reader nobody references any more is released natively.
DataReaderHandle::~DataReaderHandle() { dispose(); }

// Runs at most once, whether called directly or by the destructor, so the native side gets a
// single release message. The flag also makes later data and virtual file requests on this reader
// throw. Once the manager is gone its reference must not be used, and nothing is sent.
void DataReaderHandle::dispose() {
    if (disposed_) return;
    disposed_ = true;
    if (!managerAlive_.expired()) manager_.sendDisposeReader(handle_);
}

// --- files -------------------------------------------------------------------------------------

std::shared_ptr<VirtualFile> VirtualFile::fromFileUri(const QUrl& uri) {
    // The close callback does nothing here, so closing leaves the file on disk; a file received by
    // copying passes a callback that removes its folder instead.
    return std::make_shared<VirtualFileFromFile>(uri.toLocalFile(), [] {});
}

VirtualFileFromFile::~VirtualFileFromFile() = default;

// Looked up on disk at every call, so a file that does not exist gives nullopt rather than 0.
std::optional<std::int64_t> VirtualFileFromFile::length() const {
    QFileInfo info(path_);
    if (!info.exists()) return std::nullopt;
    return info.size();
}

std::optional<QString> VirtualFileFromFile::fileName() const { return QFileInfo(path_).fileName(); }

// Opens the file on the first read and then returns up to chunkSize bytes per call, continuing
// where the last read stopped. With nothing left to read the array is empty.
QCoro::Task<QByteArray> VirtualFileFromFile::readNext() {
    if (closed_) throw kit::StateError(QStringLiteral("The file is closed"));
    if (!file_) {
        file_ = std::make_unique<QFile>(path_);
        if (!file_->open(QIODevice::ReadOnly)) {
            const QString error = file_->errorString();
            // Dropped after its error text has been copied, so that the next call tries to open
            // the file afresh instead of reading from an unopened one.
            file_.reset();
            throw kit::StateError(QStringLiteral("Cannot open %1: %2").arg(path_, error));
        }
    }
    co_return file_->read(chunkSize);
}

void VirtualFileFromFile::close() {
    if (closed_) return;
    // Set before the callback runs, so a nested or repeated close does not run it twice.
    closed_ = true;
    // The file is closed before the callback, which may delete the folder it lies in.
    if (file_) file_->close();
    file_.reset();
    if (onClose_) onClose_();
}

namespace {

// A file whose bytes stay on the native side: each read is one channel call addressed by the
// reader number. Name and size are those reported at creation and do not change. A close after the
// manager is gone sends nothing.
class NativeVirtualFile final : public VirtualFile {
public:
    NativeVirtualFile(ReaderManager& manager, std::int64_t reader, std::optional<QString> name, std::optional<std::int64_t> size)
        : manager_(manager), alive_(manager.aliveToken()), reader_(reader), name_(std::move(name)), size_(size) {}
    QCoro::Task<QByteArray> readNext() override { return manager_.virtualFileRead(reader_); }
    void close() override {
        if (!alive_.expired()) manager_.virtualFileClose(reader_);
    }
    std::optional<QString> fileName() const override { return name_; }
    std::optional<std::int64_t> fileSize() const override { return size_; }

private:
    ReaderManager& manager_;
    std::weak_ptr<bool> alive_;
    std::int64_t reader_;
    std::optional<QString> name_;
    std::optional<std::int64_t> size_;
};

}  // namespace

// Makes a folder under the system's temporary directory, named "vfr-" plus a fresh UUID, with mode
// 0700 so that only its owner may enter. Throws if it cannot be made; the caller has to remove it.
QString createVirtualFileFolder() {
    const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("vfr-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    // mkdir fails on an existing path (also a planted link), so the folder is always our own.
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0)
        throw kit::StateError(QStringLiteral("Cannot create the folder %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    return path;
}

// A read receiver streams the file from the native side. A copy receiver has it written into a new
// temporary folder and then opens the result as an ordinary file. That folder is removed on either
// kind of failure, or when the received file is closed.
std::pair<QCoro::Task<std::shared_ptr<VirtualFile>>, std::shared_ptr<ReadProgress>> VirtualFileReceiver::receiveVirtualFile() {
    if (kind_ == Kind::read) return manager_.virtualFileCreate(item_, format_);
    const QString folder = createVirtualFileFolder();
    auto removeFolder = [folder] { QDir(folder).removeRecursively(); };
    try {
        auto [copied, progress] = manager_.copyVirtualFile(item_, format_, folder);
        // Parameters, not captures, carry the state, because the lambda object is gone while its
        // coroutine still waits for the copy.
        auto file = [](QCoro::Task<QString> copied, std::function<void()> removeFolder) -> QCoro::Task<std::shared_ptr<VirtualFile>> {
            QString path;
            try {
                path = co_await std::move(copied);
            } catch (...) {
                // Covers a copy that fails after it was started; the outer handler covers a throw
                // from the call itself, such as for a disposed reader.
                removeFolder();
                throw;
            }
            // From here the file owns the clean-up: its close() runs removeFolder.
            co_return std::make_shared<VirtualFileFromFile>(path, removeFolder);
        }(std::move(copied), removeFolder);
        return {std::move(file), progress};
    } catch (...) {
        removeFolder();
        throw;
    }
}

// --- items and readers ---------------------------------------------------------------------------

std::pair<QCoro::Task<Value>, std::shared_ptr<ReadProgress>> DataReaderItem::getDataForFormat(const QString& format) const {
    return manager_->getItemData(handle_, format);
}

// The items must all come from one reader: the call goes to the first item's manager and later
// names only the first item's reader. An empty list returns without asking the native side.
QCoro::Task<std::vector<DataReaderItemInfo>> DataReaderItem::getItemInfo(std::vector<DataReaderItem> items,
                                                                         std::optional<std::chrono::microseconds> timeout) {
    if (items.empty()) co_return std::vector<DataReaderItemInfo>{};
    std::vector<DataReaderItemHandle> handles;
    for (const auto& item : items) handles.push_back(item.handle_);
    co_return co_await items.front().manager_->getItemInfo(std::move(handles), timeout);
}

QCoro::Task<std::vector<DataReaderItem>> DataReader::getItems() {
    // Overlapping calls are run one after another, so the first fills the list and the next finds
    // it filled instead of fetching a second set of handles.
    auto fetched = mutex_.protect(std::function<QCoro::Task<std::vector<DataReaderItem>>()>([this] { return fetchItems(); }));
    co_return co_await std::move(fetched);
}

QCoro::Task<std::vector<DataReaderItem>> DataReader::fetchItems() {
    // An empty list counts as fetched as well. If the fetch throws, items_ stays unset and the
    // next call asks again.
    if (!items_) {
        auto handles = co_await manager_.getItems(handle_);
        std::vector<DataReaderItem> items;
        for (auto& h : handles) items.emplace_back(manager_, std::move(h));
        items_ = std::move(items);
    }
    // A copy: the task's return takes what it is given by move, and the list is kept.
    std::vector<DataReaderItem> copy = *items_;
    co_return copy;
}

// --- the manager ---------------------------------------------------------------------------------

ReaderManager& ReaderManager::of(kit::EngineInstance& engine) {
    return engine.object<ReaderManager>([&] { return new ReaderManager(engine); });
}

ReaderManager::ReaderManager(kit::EngineInstance& engine)
    : engine_(engine), channel_(NativeExtensionsContext::of(engine).channel(kDataReaderManagerChannel)) {
    channel_.setMethodCallHandler([this](panecraft::MethodCall call) { return handle(std::move(call)); });
}

// Expires the tokens before any member is destroyed, so a reader handle released during or after
// the teardown no longer sends through the channel.
ReaderManager::~ReaderManager() { alive_.reset(); }

QCoro::Task<Value> ReaderManager::handle(panecraft::MethodCall call) {
    if (call.method == "setProgressCancellable") {
        const ValueMap& args = requireMap(call.arguments, call.method);
        auto it = progress_.find(requireIntKey(args, "progressId"));
        const bool cancellable = requireBoolKey(args, "cancellable");
        // An id that is not registered is ignored, since an update may arrive after its request
        // has ended.
        if (it != progress_.end()) it->second->setCancellable(cancellable);
    } else if (call.method == "updateProgress") {
        const ValueMap& args = requireMap(call.arguments, call.method);
        const Value& fraction = requireKey(args, "fraction");
        std::optional<double> value;
        // Null means the fraction is unknown and is passed on as nullopt. Anything else that is
        // not a double is rejected, even if the progress id turns out to be unknown.
        if (const auto* d = fraction.as_f64()) value = *d;
        else if (!fraction.is_null()) throw kit::FormatException(QStringLiteral("fraction is not a double"));
        auto it = progress_.find(requireIntKey(args, "progressId"));
        if (it != progress_.end()) it->second->setFraction(value);
    }
    co_return Value();
}

QCoro::Task<std::vector<DataReaderItemHandle>> ReaderManager::getItems(std::shared_ptr<DataReaderHandle> reader) {
    auto invoked = channel_.invokeMethod("getItems", Value(reader->handle()));
    const Value reply = co_await std::move(invoked);
    const auto* list = reply.as_list();
    if (!list) throw kit::FormatException(QStringLiteral("getItems did not reply a list"));
    std::vector<DataReaderItemHandle> out;
    // Each item takes a share of the reader, so the native reader is not released by destruction
    // while any of its items is still held.
    for (const Value& v : *list) out.push_back({requireInt(v, "item handle"), reader});
    co_return out;
}

QCoro::Task<std::vector<DataReaderItemInfo>> ReaderManager::getItemInfo(std::vector<DataReaderItemHandle> items,
                                                                        std::optional<std::chrono::microseconds> timeout) {
    if (items.empty()) co_return std::vector<DataReaderItemInfo>{};
    // Leads from the number in a reply entry back to the item that was asked about, so that the
    // result carries its share of the reader. If a number occurs twice, the first item is kept.
    std::map<std::int64_t, DataReaderItemHandle> byHandle;
    Value::List handles;
    for (const auto& item : items) {
        byHandle.emplace(item.itemHandle, item);
        handles.push_back(Value(item.itemHandle));
    }
    // Whole milliseconds, rounded down: 1500 microseconds become 1 and 900 become 0. Without a
    // timeout null is sent.
    const Value timeoutValue = timeout ? Value(std::int64_t(timeout->count() / 1000)) : Value();
    ValueMap argument{{"readerHandle", Value(items.front().reader->handle())},
                      {"itemHandles", Value(std::move(handles))},
                      {"timeoutMillis", timeoutValue}};
    auto invoked = channel_.invokeMethod("getItemInfo", Value(std::move(argument)));
    const Value reply = co_await std::move(invoked);
    const auto* entries = requireKey(requireMap(reply, "getItemInfo reply"), "items").as_list();
    if (!entries) throw kit::FormatException(QStringLiteral("items is not a list"));
    std::vector<DataReaderItemInfo> out;
    // The result follows the order of the reply, not of the request, and an entry for an item that
    // was not asked for fails the whole call.
    for (const Value& entry : *entries) {
        const ValueMap& map = requireMap(entry, "item");
        auto found = byHandle.find(requireIntKey(map, "handle"));
        if (found == byHandle.end()) throw kit::FormatException(QStringLiteral("An item that was not asked for"));
        DataReaderItemInfo info{this, found->second, requireStringListKey(map, "formats"),
                                requireStringListKey(map, "synthesizedFormats"), {}, optionalStringKey(map, "fileUriFormat")};
        optionalStringKey(map, "suggestedName");
        const auto readFormats = requireStringListKey(map, "readVirtualFileFormats");
        // A format that can be both read and copied gets only a read receiver. With read formats A
        // and B and copy formats B and C, the receivers are A read, B read and C copy.
        const std::set<QString> readSet(readFormats.begin(), readFormats.end());
        for (const auto& f : readFormats)
            info.virtualFileReceivers.push_back(std::make_shared<VirtualFileReceiver>(*this, info.item, f, VirtualFileReceiver::Kind::read));
        for (const auto& f : requireStringListKey(map, "copyVirtualFileFormats"))
            if (!readSet.count(f))
                info.virtualFileReceivers.push_back(std::make_shared<VirtualFileReceiver>(*this, info.item, f, VirtualFileReceiver::Kind::copy));
        out.push_back(std::move(info));
    }
    co_return out;
}

// Registered before the request is sent, so updates that arrive while it is pending find their
// target. The map and the caller share the object, and the caller's copy outlives the entry.
std::shared_ptr<ReadProgress> ReaderManager::startProgress() {
    auto progress = std::make_shared<ReadProgress>(nextProgressId_++);
    progress_[progress->progressId()] = progress;
    return progress;
}

void ReaderManager::endProgress(std::int64_t id) {
    auto it = progress_.find(id);
    if (it == progress_.end()) return;
    auto progress = it->second;
    // Removed before the listeners are told, so no later native update can move the fraction away
    // from 1.0; the local copy keeps the object alive meanwhile.
    progress_.erase(it);
    progress->setFraction(1.0);
}

// Sends a request and ends its progress whatever the outcome, so a fraction of 1.0 means finished,
// not succeeded. The error is held until that is done and then thrown on to the awaiting caller.
QCoro::Task<Value> ReaderManager::request(std::string method, Value argument, std::int64_t progressId) {
    auto alive = std::weak_ptr<bool>(alive_);
    std::exception_ptr failure;
    Value reply;
    try {
        reply = co_await channel_.invokeMethod(std::move(method), std::move(argument));
    } catch (...) {
        failure = std::current_exception();
    }
    // The manager may have been destroyed during the await, and its progress map with it.
    if (!alive.expired()) endProgress(progressId);
    if (failure) std::rethrow_exception(failure);
    co_return reply;
}

namespace {
ValueMap itemRequest(const DataReaderItemHandle& item, const QString& format, std::int64_t progressId) {
    return ValueMap{{"itemHandle", Value(item.itemHandle)},
                    {"readerHandle", Value(item.reader->handle())},
                    {"format", text(format)},
                    {"progressId", Value(progressId)}};
}
}  // namespace

std::pair<QCoro::Task<Value>, std::shared_ptr<ReadProgress>> ReaderManager::getItemData(const DataReaderItemHandle& item,
                                                                                       const QString& format) {
    // This is no coroutine, so a disposed reader throws from the call itself, before a progress is
    // registered that no request would end.
    if (item.reader->isDisposed()) throw kit::StateError(QStringLiteral("Attempting to get data from disposed reader."));
    auto progress = startProgress();
    return {request("getItemData", itemRequest(item, format, progress->progressId()), progress->progressId()), progress};
}

std::pair<QCoro::Task<std::shared_ptr<VirtualFile>>, std::shared_ptr<ReadProgress>> ReaderManager::virtualFileCreate(
    const DataReaderItemHandle& item, const QString& format) {
    if (item.reader->isDisposed()) throw kit::StateError(QStringLiteral("Attempting to get virtual file from disposed reader."));
    auto progress = startProgress();
    auto reply = request("virtualFileReaderCreate", itemRequest(item, format, progress->progressId()), progress->progressId());
    auto file = [](ReaderManager* self, QCoro::Task<Value> reply) -> QCoro::Task<std::shared_ptr<VirtualFile>> {
        // The progress has already ended when this resumes; a malformed reply therefore fails the
        // task although the fraction is 1.0.
        const Value value = co_await std::move(reply);
        const ValueMap& map = requireMap(value, "virtualFileReaderCreate reply");
        const Value& size = requireKey(map, "fileSize");
        std::optional<std::int64_t> fileSize;
        // The key has to be present, but null is accepted and leaves the size unknown.
        if (!size.is_null()) fileSize = requireInt(size, "fileSize");
        // The "readerHandle" in the reply numbers the virtual file's own reader, which later reads
        // and the close refer to; in the request the same key named the data reader.
        co_return std::make_shared<NativeVirtualFile>(*self, requireIntKey(map, "readerHandle"), optionalStringKey(map, "fileName"),
                                                      fileSize);
    }(this, std::move(reply));
    return {std::move(file), progress};
}

std::pair<QCoro::Task<QString>, std::shared_ptr<ReadProgress>> ReaderManager::copyVirtualFile(const DataReaderItemHandle& item,
                                                                                              const QString& format,
                                                                                              const QString& targetFolder) {
    if (item.reader->isDisposed()) throw kit::StateError(QStringLiteral("Attempting to get virtual file from disposed reader."));
    auto progress = startProgress();
    ValueMap argument = itemRequest(item, format, progress->progressId());
    argument.insert("targetFolder", text(targetFolder));
    auto reply = request("copyVirtualFile", Value(std::move(argument)), progress->progressId());
    auto path = [](QCoro::Task<Value> reply) -> QCoro::Task<QString> {
        const Value value = co_await std::move(reply);
        const auto* s = value.as_string();
        if (!s) throw kit::FormatException(QStringLiteral("copyVirtualFile did not reply a path"));
        // The path is taken from the reply, so the native side decides the file's name within the
        // target folder.
        co_return QString::fromStdString(*s);
    }(std::move(reply));
    return {std::move(path), progress};
}

QCoro::Task<QByteArray> ReaderManager::virtualFileRead(std::int64_t virtualFileReader) {
    auto invoked = channel_.invokeMethod("virtualFileReaderRead", Value(virtualFileReader));
    const Value reply = co_await std::move(invoked);
    // Null becomes an empty array, which is also what a file on disk returns at its end, so
    // callers can treat both kinds of file alike.
    if (reply.is_null()) co_return QByteArray();
    const auto* bytes = reply.as_u8_list();
    if (!bytes) throw kit::FormatException(QStringLiteral("virtualFileReaderRead did not reply bytes"));
    // Copies the bytes, because the reply that owns them ends with this coroutine.
    co_return QByteArray(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size()));
}

void ReaderManager::virtualFileClose(std::int64_t virtualFileReader) {
    kit::startDetached(channel_.invokeMethod("virtualFileReaderClose", Value(virtualFileReader)));
}

void ReaderManager::dispose(DataReaderHandle& reader) { reader.dispose(); }

// Not awaited, since it is reached from a destructor, which cannot wait for a reply.
void ReaderManager::sendDisposeReader(std::int64_t readerHandle) {
    kit::startDetached(channel_.invokeMethod("disposeReader", Value(readerHandle)));
}

// --- the clipboard's readers ---------------------------------------------------------------------

ClipboardReaderChannel& ClipboardReaderChannel::of(kit::EngineInstance& engine) {
    return engine.object<ClipboardReaderChannel>([&] { return new ClipboardReaderChannel(engine); });
}

ClipboardReaderChannel::ClipboardReaderChannel(kit::EngineInstance& engine)
    : manager_(ReaderManager::of(engine)), channel_(NativeExtensionsContext::of(engine).channel(kClipboardReaderChannel)) {}

// Each call asks for a new native reader. Its number goes straight into a shared handle, so the
// reader is released once the returned object and all items fetched from it are gone, or earlier
// by an explicit dispose.
QCoro::Task<std::shared_ptr<DataReader>> ClipboardReaderChannel::newClipboardReader() {
    auto invoked = channel_.invokeMethod("newClipboardReader");
    const Value reply = co_await std::move(invoked);
    const ValueMap& map = requireMap(reply, "newClipboardReader reply");
    auto handle = std::make_shared<DataReaderHandle>(manager_, requireIntKey(map, "handle"), requireIntKey(map, "finalizableHandle"));
    co_return std::make_shared<DataReader>(manager_, std::move(handle));
}

}  // namespace zyn
