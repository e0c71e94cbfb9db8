/*
 * Keeps one debounced send per key, where a newer send replaces the one still waiting.
 */
#include "ui/quillane/ui/document/page/pending_title_sends.h"

#include <utility>

namespace quillane {

// Waiting sends are cancelled, not run; call flush first if they must go out.
PendingTitleSends::~PendingTitleSends() {
    for (const std::shared_ptr<Entry>& entry : std::as_const(entries_)) entry->debouncer->cancel();
}

void PendingTitleSends::schedule(const QString& key, std::function<void()> send) {
    std::shared_ptr<Entry>& entry = entries_[key];
    if (!entry) {
        entry = std::make_shared<Entry>();
        entry->debouncer = std::make_unique<kit::Debouncer>(delay, timers_);
    }
    entry->send = std::move(send);
    // The entry owns the debouncer, so a shared pointer in its callback would form a cycle and
    // keep both alive.
    std::weak_ptr<Entry> weak = entry;
    entry->debouncer->call([weak] {
        const std::shared_ptr<Entry> alive = weak.lock();
        if (!alive || !alive->send) return;
        // Emptied before the call, so a send runs once and may itself schedule another under its
        // key.
        std::function<void()> run = std::exchange(alive->send, nullptr);
        run();
    });
}

bool PendingTitleSends::isPending(const QString& key) const {
    const auto it = entries_.constFind(key);
    return it != entries_.constEnd() && (*it)->debouncer->isActive();
}

void PendingTitleSends::flush() {
    for (const std::shared_ptr<Entry>& entry : std::as_const(entries_)) {
        if (!entry->debouncer->isActive()) continue;
        // Stops the timer first, so the send is not also started by it.
        entry->debouncer->cancel();
        if (std::function<void()> run = std::exchange(entry->send, nullptr)) run();
    }
}

}  // namespace quillane
