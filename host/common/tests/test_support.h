#pragma once

#include "kit/async/completer.h"

#include <QEventLoop>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace quillane::host::testing {

// Runs the event loop until the task ends or the time is up (a real socket or process is on
// the other side); throws when it is up.
template <class T>
T run_until_done(QCoro::Task<T> task, int timeout_ms = 10000) {
    kit::Completer<T> completer;
    QEventLoop loop;
    auto forward = [](QCoro::Task<T> inner, kit::Completer<T> out, QEventLoop* loop) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(inner);
                out.complete();
            } else {
                out.complete(co_await std::move(inner));
            }
        } catch (...) {
            out.completeError(std::current_exception());
        }
        QMetaObject::invokeMethod(loop, &QEventLoop::quit, Qt::QueuedConnection);
    };
    auto running = forward(std::move(task), completer, &loop);
    if (!completer.isCompleted()) {
        QTimer::singleShot(timeout_ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!completer.isCompleted()) throw std::runtime_error("timed out");
    return completer.takeResult();
}

// Runs the event loop until the condition holds or the time is up; returns the condition.
template <class F>
bool run_until(F condition, int timeout_ms = 10000) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition()) loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(timeout_ms, &loop, &QEventLoop::quit);
    if (!condition()) loop.exec();
    return condition();
}

// A private temporary folder (mode 0700), removed with its content at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace quillane::host::testing
