/*
 * Wipes local data after sign-out while carrying failures along instead of stopping at them. Both
 * calls wrap each awaited step in its own try, remember the first exception and rethrow it once
 * the last step is done. ClearAccountUseCase gets the data wipe as a function, so that wipe's
 * failure counts as one of its own steps.
 */
#include "ui/quillane/business_logic/app_state/clear_data_use_case.h"

#include "ui/quillane/business_logic/auth/auth_repository.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/notifications/local_notifications_service.h"
#include "ui/quillane/business_logic/notifications/push_notifications_service.h"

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
            // Later failures are dropped: if the database fails with A and a repository with B,
            // the caller sees A.
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

QCoro::Task<> ClearAccountUseCase::call() const {
    std::exception_ptr first;
    const auto keep = [&first](std::exception_ptr failure) {
        if (!first) first = std::move(failure);
    };
    // Both start before either is awaited.
    auto token = push_->deleteToken();
    // The order of the awaits below, not of completion, decides which failure is first: if both
    // fail, the token's is kept.
    auto data = clearData_();
    try {
        co_await std::move(token);
    } catch (...) {
        keep(std::current_exception());
    }
    // A separate try, so that a failed token deletion still leaves the data clearing awaited.
    try {
        co_await std::move(data);
    } catch (...) {
        keep(std::current_exception());
    }
    try {
        auto cancelling = notifications_->cancelAllNotifications();
        co_await std::move(cancelling);
    } catch (...) {
        keep(std::current_exception());
    }
    try {
        auto forgetting = errorReporting_->clearUserIdentifier();
        co_await std::move(forgetting);
    } catch (...) {
        keep(std::current_exception());
    }
    if (first) std::rethrow_exception(first);
}

}  // namespace quillane
