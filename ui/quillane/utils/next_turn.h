#pragma once

// Runs a function once on the next turn of the event loop, however often it is asked before
// then: a view rebuilt from a change that its own control reported is not deleted while that
// control still handles its press, and a burst of changes rebuilds it once.

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <utility>

namespace quillane {

class OnNextTurn {
public:
    // `context` owns this object; the call is dropped when the context goes first.
    OnNextTurn(QObject* context, std::function<void()> run) : context_(context), run_(std::move(run)) {}
    OnNextTurn(const OnNextTurn&) = delete;
    OnNextTurn& operator=(const OnNextTurn&) = delete;

    void request() {
        if (pending_) return;
        pending_ = true;
        QMetaObject::invokeMethod(
            context_,
            [this] {
                pending_ = false;
                run_();
            },
            Qt::QueuedConnection);
    }

private:
    QObject* context_;
    std::function<void()> run_;
    bool pending_ = false;
};

}  // namespace quillane
