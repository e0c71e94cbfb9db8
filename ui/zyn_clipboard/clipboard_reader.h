#pragma once

#include "ui/zyn_clipboard/data_format.h"
#include "ui/zyn_native_extensions/data_reader.h"

#include "kit/async/detached.h"

#include <QByteArray>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kit {
class EngineInstance;
}

namespace zyn {

using ErrorCallback = std::function<void(std::exception_ptr)>;

// A file handed to a getFile callback: a value's bytes, or a virtual file.
class DataReaderFile {
public:
    virtual ~DataReaderFile() = default;
    virtual std::optional<QString> fileName() const = 0;
    virtual std::optional<std::int64_t> fileSize() const = 0;
    // The next chunk, empty at the end. A virtual file is closed once its end is read.
    virtual QCoro::Task<QByteArray> readAll() = 0;
    virtual void close() = 0;
};

// One item of the clipboard or a drop, read through the data formats.
class ItemDataReader {
public:
    explicit ItemDataReader(DataReaderItemInfo info);

    const std::vector<QString>& formats() const { return formats_; }
    // The item's formats, then its file-URI format when it has one.
    std::vector<QString> platformFormats() const;
    // The given formats the item can decode, ordered by the item's formats.
    std::vector<const DataFormat*> getFormats(const std::vector<const DataFormat*>& formats) const;
    bool canProvide(const DataFormat& format) const { return !getFormats({&format}).empty(); }

    // Decodes the value in the first of the format's identifiers that the item offers; the
    // callback gets the value (maybe none), onError any failure (without one it is reported).
    // None when the item offers none of the format's identifiers.
    template <class T>
    std::shared_ptr<ReadProgress> getValue(const SimpleValueFormat<T>& format, std::function<void(std::optional<T>)> callback,
                                           ErrorCallback onError = {}) const {
        auto chosen = chooseFormat(format);
        if (!chosen) return nullptr;
        auto progress = std::make_shared<std::shared_ptr<ReadProgress>>();
        PlatformDataProvider provider = dataProvider(progress);
        kit::startDetached([](const SimpleValueFormat<T>* format, QString chosen, PlatformDataProvider provider,
                              std::function<void(std::optional<T>)> callback, ErrorCallback onError) -> QCoro::Task<> {
            std::optional<T> value;
            std::exception_ptr failure;
            try {
                value = co_await format->decode(chosen, provider);
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure) {
                fail(onError, failure);
                co_return;
            }
            callback(std::move(value));
        }(&format, *chosen, provider, std::move(callback), std::move(onError)));
        return *progress;
    }

    template <class T>
    QCoro::Task<std::optional<T>> readValue(const SimpleValueFormat<T>& format) const {
        auto result = std::make_shared<kit::Completer<std::optional<T>>>();
        auto progress = getValue<T>(
            format, [result](std::optional<T> value) { result->complete(std::move(value)); },
            [result](std::exception_ptr error) { result->completeError(error); });
        if (!progress) co_return std::nullopt;
        co_return co_await result->future();
    }

    // Reads the item as a file: its file URI read in place, else a virtual file, else the bytes of
    // the first of its formats that the file format receives. Without a format, any file the item
    // holds. None when nothing matches.
    std::shared_ptr<ReadProgress> getFile(const SimpleFileFormat* format, std::function<void(std::shared_ptr<DataReaderFile>)> callback,
                                          ErrorCallback onError = {}) const;

    // An error callback's absence sends the error to the engine's error hook.
    static void fail(const ErrorCallback& onError, std::exception_ptr error);

private:
    std::optional<QString> chooseFormat(const DataFormat& format) const;
    PlatformDataProvider dataProvider(std::shared_ptr<std::shared_ptr<ReadProgress>> firstProgress) const;

    DataReaderItem item_;
    std::vector<QString> formats_;
    std::vector<std::shared_ptr<VirtualFileReceiver>> receivers_;
    std::optional<QString> fileUriFormat_;
};

// The items of the clipboard when it was read.
class ClipboardReader {
public:
    explicit ClipboardReader(std::vector<std::shared_ptr<ItemDataReader>> items) : items_(std::move(items)) {}
    const std::vector<std::shared_ptr<ItemDataReader>>& items() const { return items_; }

    bool canProvide(const DataFormat& format) const;
    template <class T>
    QCoro::Task<std::optional<T>> readValue(const SimpleValueFormat<T>& format) const {
        for (const auto& item : items_)
            if (item->canProvide(format)) co_return co_await item->readValue(format);
        co_return std::nullopt;
    }
    std::shared_ptr<ReadProgress> getFile(const SimpleFileFormat& format, std::function<void(std::shared_ptr<DataReaderFile>)> callback,
                                          ErrorCallback onError = {}) const;

private:
    std::vector<std::shared_ptr<ItemDataReader>> items_;
};

// The engine's system clipboard.
class SystemClipboard {
public:
    static SystemClipboard& of(kit::EngineInstance& engine);
    explicit SystemClipboard(kit::EngineInstance& engine) : engine_(engine) {}

    // Items and formats of the clipboard now; values are read later from the same reader.
    QCoro::Task<std::shared_ptr<ClipboardReader>> read();

private:
    kit::EngineInstance& engine_;
};

}  // namespace zyn
