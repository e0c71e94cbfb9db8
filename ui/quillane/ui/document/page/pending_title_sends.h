#pragma once

// The list titles typed but not yet sent, one pending send per list id. The window owns one and
// hands it to every list page it opens: a send outlives the page that typed it, and retitling
// one list never drops another list's pending title.

#include "kit/async/debouncer.h"

#include <QHash>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace quillane {

class PendingTitleSends {
public:
    static constexpr std::chrono::milliseconds delay{400};

    // `timers` null: the current context's timers.
    explicit PendingTitleSends(kit::TimerFactory* timers = nullptr) : timers_(timers) {}
    ~PendingTitleSends();
    PendingTitleSends(const PendingTitleSends&) = delete;
    PendingTitleSends& operator=(const PendingTitleSends&) = delete;

    // Restarts the quiet period of `key` with `send` as the one to run when it ends.
    void schedule(const QString& key, std::function<void()> send);
    bool isPending(const QString& key) const;
    // Runs every pending send now (the window is closing).
    void flush();

private:
    struct Entry {
        std::unique_ptr<kit::Debouncer> debouncer;
        std::function<void()> send;
    };
    kit::TimerFactory* timers_;
    QHash<QString, std::shared_ptr<Entry>> entries_;
};

}  // namespace quillane
