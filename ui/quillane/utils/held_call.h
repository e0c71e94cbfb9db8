#pragma once

#include "kit/async/detached.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <utility>

namespace quillane {

// Starts a use case's call with the use case held by the call's frame. A page's services hold
// their use cases (factory rows, one each) only as long as the page: a call started from one of
// its callbacks, an analytics event above all, may still wait for its answer after the page and
// its services have gone, and then resumes into its own use case.
template <class UseCase, class... Args>
QCoro::Task<> callHeld(std::shared_ptr<UseCase> held, Args... values) {
    auto calling = held->call(std::move(values)...);
    co_await std::move(calling);
}

template <class UseCase, class... Args>
void startHeld(std::shared_ptr<UseCase> useCase, Args... args) {
    kit::startDetached(callHeld(std::move(useCase), std::move(args)...));
}

}  // namespace quillane
