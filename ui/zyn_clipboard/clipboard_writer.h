#pragma once

#include "ui/zyn_clipboard/data_format.h"
#include "ui/zyn_native_extensions/data_provider.h"
#include "ui/zyn_utils/change_notifier.h"

#include <qcoro/qcorotask.h>

#include <map>
#include <memory>
#include <vector>

namespace kit {
class EngineInstance;
}

namespace zyn {

inline constexpr const char* kClipboardWriterChannel = "ClipboardWriter";

// One clipboard or drag item being written: its encoded values in order.
class DataWriterItem {
public:
    void add(EncodedData data) { data_.push_back(std::move(data)); }
    const std::vector<EncodedData>& data() const { return data_; }
    // Fired when the item's provider has been registered.
    SimpleNotifier& onRegistered() { return registered_; }
    // Fired when the native side has released the provider.
    SimpleNotifier& onDisposed() { return disposed_; }
    // The representations of every entry, in order; no suggested name.
    DataProvider asDataProvider() const;

private:
    SimpleNotifier registered_;
    SimpleNotifier disposed_;
    std::vector<EncodedData> data_;
};

// The engine's client of "ClipboardWriter": puts registered providers on the clipboard and keeps
// them until the native side releases them.
class ClipboardWriter {
public:
    static ClipboardWriter& of(kit::EngineInstance& engine);
    explicit ClipboardWriter(kit::EngineInstance& engine);

    QCoro::Task<> write(std::vector<std::shared_ptr<DataProviderHandle>> handles);
    bool holds(std::int64_t id) const { return handles_.count(id) > 0; }

private:
    QCoro::Task<panecraft::Value> handle(panecraft::MethodCall call);

    NativeChannel channel_;
    std::map<std::int64_t, std::shared_ptr<DataProviderHandle>> handles_;
};

// Registers each item's provider and hands them to the clipboard writer. Items without
// representations are left out. When a registration or the write fails, every handle this
// write registered is disposed and the failure is passed on.
QCoro::Task<> writeItemsToClipboard(kit::EngineInstance& engine, std::vector<std::shared_ptr<DataWriterItem>> items);

// The editor's copy: HTML and plain text of the copied range.
struct CopiedData {
    QString html;
    QString plainText;
    // One item: the HTML format's encoding, then the plain text's.
    std::shared_ptr<DataWriterItem> item(FormatPlatform platform = kRunningPlatform) const;
    QCoro::Task<> writeToClipboard(kit::EngineInstance& engine) const;
};

}  // namespace zyn
