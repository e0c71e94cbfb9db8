/*
 * Native copy, cut, paste and select-all calls arrive at one handler, which picks the listener
 * list, runs it and answers the native side with whether someone took the command. Copy and cut
 * collect asynchronous writes from the listeners and wait for them before answering. A second hub
 * hangs on the first as a single text listener and fans each text event out to its own list.
 */
#include "ui/zyn_clipboard/clipboard_events.h"

#include "kit/async/detached.h"
#include "kit/engine/engine_instance.h"

#include <algorithm>

namespace zyn {

using panecraft::Value;

ClipboardEvents& ClipboardEvents::of(kit::EngineInstance& engine) {
    return engine.object<ClipboardEvents>([&] { return new ClipboardEvents(engine); });
}

ClipboardEvents::ClipboardEvents(kit::EngineInstance& engine)
    : engine_(engine), channel_(NativeExtensionsContext::of(engine).channel(kClipboardEventManagerChannel)) {
    // The handler is in place before the native manager is asked for, so a call that follows at
    // once finds it.
    channel_.setMethodCallHandler([this](panecraft::MethodCall call) { return handle(std::move(call)); });
    kit::startDetached(channel_.invokeMethod("newClipboardEventsManager"));
}

void ClipboardEvents::removeListener(ListenerId id) {
    // Generic because the lists hold different listener types; an unknown id removes nothing.
    auto drop = [id](auto& list) { std::erase_if(list, [id](const auto& entry) { return entry.first == id; }); };
    drop(paste_);
    drop(copy_);
    drop(cut_);
    drop(text_);
}

QCoro::Task<bool> ClipboardEvents::write(const std::vector<std::pair<ListenerId, WriteListener>>& listeners) {
    ClipboardWriteEvent event;
    // Listeners may add or remove listeners while they run; looping over the member itself would
    // then use invalid iterators.
    const auto snapshot = listeners;
    for (const auto& [id, listener] : snapshot) listener(event);
    if (event.writes().empty()) co_return false;
    // Awaited in the order added; the first write that throws ends the loop and fails the call.
    for (auto& w : event.writes()) co_await std::move(w);
    co_return true;
}

QCoro::Task<Value> ClipboardEvents::handle(panecraft::MethodCall call) {
    if (call.method == "copy") co_return Value(co_await write(copy_));
    if (call.method == "cut") co_return Value(co_await write(cut_));
    if (call.method == "paste") {
        ClipboardReadEvent event{co_await ClipboardReaderChannel::of(engine_).newClipboardReader(), false};
        const auto snapshot = paste_;
        for (const auto& [id, listener] : snapshot) listener(event);
        // Read as soon as the listeners return, so a listener has to set it before its first
        // suspension.
        co_return Value(event.accepted);
    }
    if (call.method == "selectAll") {
        bool handled = false;
        const auto snapshot = text_;
        // The listener stands left of || so that it runs even when an earlier one has already
        // handled the event.
        for (const auto& [id, listener] : snapshot) handled = listener(TextEvent::selectAll) || handled;
        co_return Value(handled);
    }
    co_return Value();
}

TextEvents& TextEvents::of(kit::EngineInstance& engine) {
    return engine.object<TextEvents>([&] { return new TextEvents(engine); });
}

TextEvents::TextEvents(kit::EngineInstance& engine) {
    ClipboardEvents::of(engine).addTextEventListener([this](TextEvent event) {
        bool handled = false;
        const auto snapshot = listeners_;
        for (const auto& [id, listener] : snapshot) handled = listener(event) || handled;
        return handled;
    });
}

ListenerId TextEvents::registerTextEventListener(ClipboardEvents::TextListener listener) {
    listeners_.emplace_back(nextId_, std::move(listener));
    return nextId_++;
}

void TextEvents::unregisterTextEventListener(ListenerId id) {
    auto it = std::find_if(listeners_.begin(), listeners_.end(), [id](const auto& entry) { return entry.first == id; });
    if (it != listeners_.end()) listeners_.erase(it);
}

}  // namespace zyn
