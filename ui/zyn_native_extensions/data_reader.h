#pragma once

#include "ui/zyn_native_extensions/native_extensions_context.h"
#include "ui/zyn_utils/change_notifier.h"

#include "kit/async/mutex.h"
#include "kit/codec/value.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kit {
class EngineInstance;
}

namespace zyn {

inline constexpr const char* kDataReaderManagerChannel = "DataReaderManager";
inline constexpr const char* kClipboardReaderChannel = "ClipboardReader";

class ReaderManager;

// Progress of one request to the native side; the fraction becomes 1.0 when the request ends.
class ReadProgress {
public:
    explicit ReadProgress(std::int64_t id) : progressId_(id) {}
    std::int64_t progressId() const { return progressId_; }
    bool cancellable() const { return cancellable_; }
    std::optional<double> fraction() const { return fraction_; }
    void setCancellable(bool value);
    void setFraction(std::optional<double> value);
    // Fired on every change of either value.
    SimpleNotifier& changed() { return changed_; }

private:
    std::int64_t progressId_;
    bool cancellable_ = false;
    std::optional<double> fraction_;
    SimpleNotifier changed_;
};

// One native reader; a handle that is dropped without dispose() disposes its native reader.
class DataReaderHandle {
public:
    DataReaderHandle(ReaderManager& manager, std::int64_t handle, std::int64_t finalizableHandle);
    ~DataReaderHandle();
    DataReaderHandle(const DataReaderHandle&) = delete;
    DataReaderHandle& operator=(const DataReaderHandle&) = delete;

    std::int64_t handle() const { return handle_; }
    std::int64_t finalizableHandle() const { return finalizableHandle_; }
    bool isDisposed() const { return disposed_; }
    void dispose();

private:
    ReaderManager& manager_;
    std::weak_ptr<bool> managerAlive_;
    std::int64_t handle_;
    std::int64_t finalizableHandle_;
    bool disposed_ = false;
};

struct DataReaderItemHandle {
    std::int64_t itemHandle;
    std::shared_ptr<DataReaderHandle> reader;
};

// A readable file: chunks until an empty one.
class VirtualFile {
public:
    virtual ~VirtualFile() = default;
    virtual QCoro::Task<QByteArray> readNext() = 0;
    virtual void close() = 0;
    virtual std::optional<QString> fileName() const = 0;
    virtual std::optional<std::int64_t> fileSize() const = 0;

    // A file on disk read in place (nothing happens when it is closed).
    static std::shared_ptr<VirtualFile> fromFileUri(const QUrl& uri);
};

// A file on disk, read in chunks of 256 KiB; closing runs the on-close action.
class VirtualFileFromFile final : public VirtualFile {
public:
    static constexpr qint64 chunkSize = 262144;
    VirtualFileFromFile(QString path, std::function<void()> onClose) : path_(std::move(path)), onClose_(std::move(onClose)) {}
    ~VirtualFileFromFile() override;
    QCoro::Task<QByteArray> readNext() override;
    void close() override;
    std::optional<QString> fileName() const override;
    std::optional<std::int64_t> fileSize() const override { return length(); }
    std::optional<std::int64_t> length() const;
    const QString& path() const { return path_; }

private:
    QString path_;
    std::function<void()> onClose_;
    std::unique_ptr<QFile> file_;
    bool closed_ = false;
};

// Something that can produce the virtual file of one item in one format.
class VirtualFileReceiver {
public:
    enum class Kind { read, copy };
    VirtualFileReceiver(ReaderManager& manager, DataReaderItemHandle item, QString format, Kind kind)
        : manager_(manager), item_(std::move(item)), format_(std::move(format)), kind_(kind) {}
    const QString& format() const { return format_; }
    Kind kind() const { return kind_; }
    std::pair<QCoro::Task<std::shared_ptr<VirtualFile>>, std::shared_ptr<ReadProgress>> receiveVirtualFile();

private:
    ReaderManager& manager_;
    DataReaderItemHandle item_;
    QString format_;
    Kind kind_;
};

struct DataReaderItemInfo {
    ReaderManager* manager;
    DataReaderItemHandle item;
    std::vector<QString> formats;
    std::vector<QString> synthesizedFormats;
    std::vector<std::shared_ptr<VirtualFileReceiver>> virtualFileReceivers;
    std::optional<QString> fileUriFormat;
};

// One item of a reader.
class DataReaderItem {
public:
    explicit DataReaderItem(ReaderManager& manager, DataReaderItemHandle handle) : manager_(&manager), handle_(std::move(handle)) {}
    const DataReaderItemHandle& handle() const { return handle_; }
    std::pair<QCoro::Task<panecraft::Value>, std::shared_ptr<ReadProgress>> getDataForFormat(const QString& format) const;
    // The information of several items of one reader at once.
    static QCoro::Task<std::vector<DataReaderItemInfo>> getItemInfo(std::vector<DataReaderItem> items,
                                                                    std::optional<std::chrono::microseconds> timeout);
    bool operator==(const DataReaderItem& other) const {
        return handle_.itemHandle == other.handle_.itemHandle && handle_.reader == other.handle_.reader;
    }

private:
    ReaderManager* manager_;
    DataReaderItemHandle handle_;
};

// A reader of one source (the clipboard, a drop) as the program sees it.
class DataReader {
public:
    DataReader(ReaderManager& manager, std::shared_ptr<DataReaderHandle> handle) : manager_(manager), handle_(std::move(handle)) {}
    const std::shared_ptr<DataReaderHandle>& handle() const { return handle_; }
    // Asked of the native side once; later calls give the same list.
    QCoro::Task<std::vector<DataReaderItem>> getItems();
    void dispose() { handle_->dispose(); }

private:
    QCoro::Task<std::vector<DataReaderItem>> fetchItems();

    ReaderManager& manager_;
    kit::Mutex mutex_;
    std::shared_ptr<DataReaderHandle> handle_;
    std::optional<std::vector<DataReaderItem>> items_;
};

// The engine's client of "DataReaderManager".
class ReaderManager {
public:
    static ReaderManager& of(kit::EngineInstance& engine);
    explicit ReaderManager(kit::EngineInstance& engine);
    ~ReaderManager();

    QCoro::Task<std::vector<DataReaderItemHandle>> getItems(std::shared_ptr<DataReaderHandle> reader);
    QCoro::Task<std::vector<DataReaderItemInfo>> getItemInfo(std::vector<DataReaderItemHandle> items,
                                                             std::optional<std::chrono::microseconds> timeout);
    std::pair<QCoro::Task<panecraft::Value>, std::shared_ptr<ReadProgress>> getItemData(const DataReaderItemHandle& item,
                                                                                        const QString& format);
    std::pair<QCoro::Task<std::shared_ptr<VirtualFile>>, std::shared_ptr<ReadProgress>> virtualFileCreate(
        const DataReaderItemHandle& item, const QString& format);
    std::pair<QCoro::Task<QString>, std::shared_ptr<ReadProgress>> copyVirtualFile(const DataReaderItemHandle& item,
                                                                                   const QString& format,
                                                                                   const QString& targetFolder);
    QCoro::Task<QByteArray> virtualFileRead(std::int64_t virtualFileReader);
    void virtualFileClose(std::int64_t virtualFileReader);
    // Marks the reader disposed (once) and tells the native side.
    void dispose(DataReaderHandle& reader);
    void sendDisposeReader(std::int64_t readerHandle);
    bool isLive(std::int64_t progressId) const { return progress_.count(progressId) > 0; }

    std::weak_ptr<bool> aliveToken() const { return alive_; }
    kit::EngineInstance& engine() const { return engine_; }

private:
    std::shared_ptr<ReadProgress> startProgress();
    void endProgress(std::int64_t id);
    QCoro::Task<panecraft::Value> request(std::string method, panecraft::Value argument, std::int64_t progressId);
    QCoro::Task<panecraft::Value> handle(panecraft::MethodCall call);

    kit::EngineInstance& engine_;
    NativeChannel channel_;
    std::map<std::int64_t, std::shared_ptr<ReadProgress>> progress_;
    std::int64_t nextProgressId_ = 1;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The engine's client of "ClipboardReader": readers over the general pasteboard.
class ClipboardReaderChannel {
public:
    static ClipboardReaderChannel& of(kit::EngineInstance& engine);
    explicit ClipboardReaderChannel(kit::EngineInstance& engine);
    QCoro::Task<std::shared_ptr<DataReader>> newClipboardReader();

private:
    ReaderManager& manager_;
    NativeChannel channel_;
};

// A new private folder in the system temporary folder ("vfr-" and a random UUID), mode 0700;
// fails when that path exists already. Removing it later removes only what this made.
QString createVirtualFileFolder();

}  // namespace zyn
