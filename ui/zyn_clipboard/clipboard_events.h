/*
 * Listeners for clipboard commands register here and get an id that later removes them. Copy and
 * cut listeners receive an event to which they add write tasks, paste listeners one that carries a
 * reader and a flag to set, and text listeners answer directly whether they handled the event. The
 * second hub registers itself with the first, so text events pass through both. Each hub numbers
 * its own listeners, so an id is valid only with the hub that gave it out.
 */
#pragma once

#include "ui/zyn_native_extensions/data_reader.h"
#include "ui/zyn_native_extensions/native_extensions_context.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kit {
class EngineInstance;
}

namespace zyn {

inline constexpr const char* kClipboardEventManagerChannel = "ClipboardEventManager";

// A copy or cut request: listeners that write to the clipboard add their write.
class ClipboardWriteEvent {
public:
    // Takes ownership of the task. Only writes added before the listener returns are counted and
    // awaited.
    void addWrite(QCoro::Task<> write) { writes_.push_back(std::move(write)); }
    // Mutable because awaiting moves each task out of the list.
    std::vector<QCoro::Task<>>& writes() { return writes_; }

private:
    std::vector<QCoro::Task<>> writes_;
};

// A paste request over a reader of the clipboard.
struct ClipboardReadEvent {
    std::shared_ptr<DataReader> reader;
    // Set by a listener that takes the paste; it becomes the answer to the native call.
    bool accepted = false;
};

enum class TextEvent { selectAll };

using ListenerId = std::uint64_t;

// The engine's hub of the native edit commands on "ClipboardEventManager".
class ClipboardEvents {
public:
    using WriteListener = std::function<void(ClipboardWriteEvent&)>;
    using ReadListener = std::function<void(ClipboardReadEvent&)>;
    using TextListener = std::function<bool(TextEvent)>;

    static ClipboardEvents& of(kit::EngineInstance& engine);
    explicit ClipboardEvents(kit::EngineInstance& engine);

    ListenerId addCopyListener(WriteListener listener) { return add(copy_, std::move(listener)); }
    ListenerId addCutListener(WriteListener listener) { return add(cut_, std::move(listener)); }
    ListenerId addPasteListener(ReadListener listener) { return add(paste_, std::move(listener)); }
    ListenerId addTextEventListener(TextListener listener) { return add(text_, std::move(listener)); }
    // Takes an id from any of the four add methods, since they share one counter.
    void removeListener(ListenerId id);
    std::size_t textEventListenerCount() const { return text_.size(); }

private:
    template <class L>
    ListenerId add(std::vector<std::pair<ListenerId, L>>& list, L listener) {
        // The first listener gets 1 and the next 2, whichever list they join; removed ids are not
        // given out again.
        list.emplace_back(nextId_, std::move(listener));
        return nextId_++;
    }
    QCoro::Task<panecraft::Value> handle(panecraft::MethodCall call);
    QCoro::Task<bool> write(const std::vector<std::pair<ListenerId, WriteListener>>& listeners);

    kit::EngineInstance& engine_;
    std::vector<std::pair<ListenerId, ReadListener>> paste_;
    std::vector<std::pair<ListenerId, WriteListener>> copy_;
    std::vector<std::pair<ListenerId, WriteListener>> cut_;
    std::vector<std::pair<ListenerId, TextListener>> text_;
    ListenerId nextId_ = 1;
    // Declared last, so it is destroyed first, before the lists its handler reads.
    NativeChannel channel_;
};

// The engine's text-event listeners (the document editors), joined to ClipboardEvents by one
// dispatcher.
class TextEvents {
public:
    static TextEvents& of(kit::EngineInstance& engine);
    explicit TextEvents(kit::EngineInstance& engine);

    ListenerId registerTextEventListener(ClipboardEvents::TextListener listener);
    void unregisterTextEventListener(ListenerId id);

private:
    std::vector<std::pair<ListenerId, ClipboardEvents::TextListener>> listeners_;
    // Counts apart from ClipboardEvents: both can give out 1, so passing this id to the other hub
    // could remove an unrelated listener there.
    ListenerId nextId_ = 1;
};

}  // namespace zyn
