#pragma once

#include "kit/codec/method_call.h"
#include "kit/codec/value.h"

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QMimeData;

namespace quillane::plugins {

class NativeEngine;

// What a reader captured of its source: the formats offered when it was made (and, for a drop,
// the bytes, since a drop's data ends with its event), split into items.
struct ReaderSnapshot {
    struct Item {
        std::int64_t handle;
        QStringList formats;
        // For an item made from one URI of "text/uri-list": that URI.
        std::optional<QByteArray> uri;
        // Whether the item offers a file URI (in "text/uri-list").
        bool fileUri = false;
    };
    std::vector<Item> items;
    // Set for a drop: the data by format. Unset, data is read from the clipboard while it is
    // unchanged since the snapshot.
    std::optional<std::map<QString, QByteArray>> data;
    std::uint64_t clipboardGeneration = 0;
};

// The clipboard's channels of one engine: "ClipboardWriter", "ClipboardReader",
// "DataReaderManager" and "ClipboardEventManager", over QClipboard.
class NativeClipboard {
public:
    explicit NativeClipboard(NativeEngine& engine);
    ~NativeClipboard();

    // A new reader over a snapshot; answers its handle.
    std::int64_t addReader(ReaderSnapshot snapshot);
    // Items of the offered formats: one, or one per URI of "text/uri-list".
    ReaderSnapshot snapshotOf(const QMimeData& data, bool keepData);
    // A QMimeData of the registered providers: the first's formats, "text/uri-list" joined.
    QMimeData* mimeDataOf(const std::vector<std::int64_t>& providerIds) const;

private:
    QCoro::Task<panecraft::Value> writer(panecraft::MethodCall call);
    QCoro::Task<panecraft::Value> readerManager(panecraft::MethodCall call);
    panecraft::Value itemInfo(const ReaderSnapshot& reader, std::int64_t itemHandle) const;
    panecraft::Value itemData(const ReaderSnapshot& reader, std::int64_t itemHandle, const QString& format) const;

    NativeEngine& engine_;
    std::map<std::int64_t, ReaderSnapshot> readers_;
    std::int64_t nextReaderHandle_ = 1;
    std::int64_t nextItemHandle_ = 1;
    std::shared_ptr<std::uint64_t> generation_ = std::make_shared<std::uint64_t>(0);
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane::plugins
