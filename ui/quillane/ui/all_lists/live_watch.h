#pragma once

// What the lists view models do with a watched stream: each value, while the model lives and
// is not disposed, is taken and then told to the listeners; an error goes to the model's report.

#include "kit/async/detached.h"
#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "ui/zyn_utils/change_notifier.h"

#include <exception>
#include <functional>
#include <memory>

namespace quillane {

template <class T, class OnValue>
kit::Subscription listenWhileLive(const kit::Stream<T>& stream, zyn::DisposeAwareChangeNotifier& model, std::weak_ptr<bool> alive,
                                  OnValue onValue, const std::function<void(std::exception_ptr)>& report) {
    zyn::DisposeAwareChangeNotifier* notifier = &model;
    return stream.listen(
        [notifier, alive, onValue](const T& value) {
            if (alive.expired() || notifier->isDisposed()) return;
            onValue(value);
            notifier->notifyListeners();
        },
        [alive, report](std::exception_ptr error) {
            if (!alive.expired() && report) report(std::move(error));
        });
}

// Runs a task of the model without waiting for it; its failure goes to the model's report while
// the model lives.
inline void detachWhileLive(QCoro::Task<> task, std::weak_ptr<bool> alive, const std::function<void(std::exception_ptr)>& report) {
    kit::startDetached(std::move(task), [alive, report](std::exception_ptr error) {
        if (!alive.expired() && report) report(std::move(error));
    });
}

}  // namespace quillane
