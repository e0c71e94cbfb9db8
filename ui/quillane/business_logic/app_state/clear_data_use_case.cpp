#include "ui/quillane/business_logic/app_state/clear_data_use_case.h"

#include "ui/quillane/business_logic/auth/auth_repository.h"

namespace quillane {

QCoro::Task<> ClearDataUseCase::call() {
    if (emptyImageCache_) emptyImageCache_();
    std::exception_ptr first;
    try {
        co_await auth_->emptyDatabase();
    } catch (...) {
        first = std::current_exception();
    }
    for (const auto& step : clears_) {
        try {
            co_await step.run();
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

}  // namespace quillane
