/*
 * Items to be copied become data providers, are registered one by one and are then put on the
 * clipboard by a single native call that carries their ids. The writer keeps the handles after
 * that call succeeds and drops each one when the native side asks for its release. If anything
 * fails on the way, the handles registered so far are disposed and the error goes on to the
 * caller.
 */
#include "ui/zyn_clipboard/clipboard_writer.h"

#include "ui/zyn_native_extensions/channel_values.h"

#include "kit/async/detached.h"
#include "kit/engine/engine_instance.h"

namespace zyn {

using panecraft::Value;

DataProvider DataWriterItem::asDataProvider() const {
    DataProvider provider;
    for (const EncodedData& entry : data_)
        provider.representations.insert(provider.representations.end(), entry.representations.begin(), entry.representations.end());
    return provider;
}

ClipboardWriter& ClipboardWriter::of(kit::EngineInstance& engine) {
    return engine.object<ClipboardWriter>([&] { return new ClipboardWriter(engine); });
}

ClipboardWriter::ClipboardWriter(kit::EngineInstance& engine)
    : channel_(NativeExtensionsContext::of(engine).channel(kClipboardWriterChannel)) {
    channel_.setMethodCallHandler([this](panecraft::MethodCall call) { return handle(std::move(call)); });
}

QCoro::Task<Value> ClipboardWriter::handle(panecraft::MethodCall call) {
    if (call.method == "releaseDataProvider") {
        auto it = handles_.find(requireInt(call.arguments, "releaseDataProvider"));
        if (it != handles_.end()) {
            // Holds the handle past the erase. Erasing before the await means that a repeated
            // release finds nothing and does not dispose twice.
            auto handle = it->second;
            handles_.erase(it);
            co_await handle->dispose();
        }
    }
    co_return Value();
}

QCoro::Task<> ClipboardWriter::write(std::vector<std::shared_ptr<DataProviderHandle>> handles) {
    Value::List ids;
    for (const auto& h : handles) ids.push_back(Value(h->id()));
    auto invoked = channel_.invokeMethod("writeToClipboard", Value(std::move(ids)));
    co_await std::move(invoked);
    // Reached only when the native call succeeded; after a failure the map is unchanged and the
    // caller still has to dispose the handles.
    for (auto& h : handles) handles_[h->id()] = h;
}

namespace {
QCoro::Task<> disposeAll(std::vector<std::shared_ptr<DataProviderHandle>> handles) {
    for (auto& h : handles) co_await h->dispose();
}
}  // namespace

QCoro::Task<> writeItemsToClipboard(kit::EngineInstance& engine, std::vector<std::shared_ptr<DataWriterItem>> items) {
    DataProviderManager& providers = DataProviderManager::of(engine);
    ClipboardWriter& writer = ClipboardWriter::of(engine);
    std::vector<std::shared_ptr<DataProviderHandle>> handles;
    std::exception_ptr failure;
    try {
        for (auto& item : items) {
            DataProvider provider = item->asDataProvider();
            // Such an item is never registered, so neither of its notifiers fires.
            if (provider.representations.empty()) continue;
            auto handle = co_await providers.registerProvider(std::move(provider));
            handles.push_back(handle);
            // The item lives while its provider is offered: until the handle is disposed.
            handle->onDispose().addListener([item] {
                // Listeners are told first; only then are both notifiers shut down.
                item->onDisposed().notify();
                item->onDisposed().dispose();
                item->onRegistered().dispose();
            });
            item->onRegistered().notify();
        }
        // Also called when every item was skipped, then with an empty id list.
        co_await writer.write(handles);
    } catch (...) {
        // C++ forbids co_await inside a catch block, so the error is stored and the cleanup runs
        // after it.
        failure = std::current_exception();
    }
    if (failure) {
        co_await disposeAll(handles);
        std::rethrow_exception(failure);
    }
}

std::shared_ptr<DataWriterItem> CopiedData::item(FormatPlatform platform) const {
    auto item = std::make_shared<DataWriterItem>();
    // HTML goes in first, so its representations precede the plain text in the provider.
    item->add(Formats::htmlText()(html, platform));
    item->add(Formats::plainText()(plainText, platform));
    return item;
}

QCoro::Task<> CopiedData::writeToClipboard(kit::EngineInstance& engine) const {
    std::vector<std::shared_ptr<DataWriterItem>> items;
    items.push_back(item());
    co_await writeItemsToClipboard(engine, std::move(items));
}

}  // namespace zyn
