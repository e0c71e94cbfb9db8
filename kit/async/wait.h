#pragma once

#include "kit/async/completer.h"
#include "kit/async/exception.h"

#include <QCoreApplication>
#include <qcoro/qcorotask.h>

namespace kit {

// For tests and start-up code: runs the already-posted work of this thread's event loop until
// `task` has finished, then returns its result or rethrows its exception. Never waits for real
// time: when the task is still pending after `maxRounds` rounds of posted events (it waits for a
// timer, a socket or a fake clock that nobody advances), it throws a StateError. Unlike
// QCoro::waitFor, a failing task does not leave the loop running forever.
template <class T>
T runPostedUntilDone(QCoro::Task<T> task, int maxRounds = 1000) {
    Completer<T> completer;
    auto forward = [](QCoro::Task<T> inner, Completer<T> out) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await inner;
                out.complete();
            } else {
                out.complete(co_await inner);
            }
        } catch (...) {
            out.completeError(std::current_exception());
        }
    };
    auto forwarding = forward(std::move(task), completer);
    for (int round = 0; !completer.isCompleted() && round < maxRounds; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    if (!completer.isCompleted()) {
        throw StateError(QStringLiteral("The task did not finish with the posted work alone"));
    }
    return completer.takeResult();
}

}  // namespace kit
