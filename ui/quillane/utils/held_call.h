#pragma once

#include "kit/async/detached.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <utility>

namespace quillane {

// Runs a use case's call with the use case held by the call's frame, answering the call's result.
// A page's services and a view model's collaborators hold their use cases (factory rows, one
// each) only as long as the page or view model: a call started from one of its callbacks, an
// analytics event above all, or awaited by a view model that goes meanwhile, may still wait for
// its answer after its holder has gone, and then resumes into its own use case.
template <class UseCase, class... Args>
auto callHeld(std::shared_ptr<UseCase> held, Args... values) -> decltype(held->call(std::move(values)...)) {
    auto calling = held->call(std::move(values)...);
    co_return co_await std::move(calling);
}

template <class UseCase, class... Args>
void startHeld(std::shared_ptr<UseCase> useCase, Args... args) {
    kit::startDetached(callHeld(std::move(useCase), std::move(args)...));
}

}  // namespace quillane
