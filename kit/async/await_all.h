#pragma once

#include <qcoro/qcorotask.h>

#include <exception>
#include <vector>

namespace kit {

// Waits for every one of the already started tasks; once all have ended, rethrows the first
// failure in their order, if any.
inline QCoro::Task<> awaitAll(std::vector<QCoro::Task<>> running) {
    std::exception_ptr failure;
    for (auto& task : running) {
        try {
            co_await std::move(task);
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure) std::rethrow_exception(failure);
}

}  // namespace kit
