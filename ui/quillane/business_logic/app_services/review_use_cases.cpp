/*
 * Decides whether a review prompt may be shown now, and shows it. The two halves meet in the
 * stored time of the last request: the second writes it, the first reads it back to enforce the
 * quiet period.
 */
#include "ui/quillane/business_logic/app_services/review_use_cases.h"

#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/settings/app_preference_repositories.h"
#include "ui/quillane/business_logic/tasks/repositories/tasks_repository.h"
#include "ui/zyn_utils/local_date_time.h"

namespace quillane {

QCoro::Task<bool> CanRequestReviewUseCase::call() const {
    auto reviews = reviews_;
    auto tasks = tasks_;
    auto service = service_;
    const std::optional<zyn::LocalDateTime> last = co_await reviews->getLastReviewRequestedTime();
    if (last) {
        // A request 29 days old refuses, one exactly 30 days old passes; a stored time in the
        // future gives a negative span and refuses too.
        const auto since = std::chrono::microseconds(zyn::LocalDateTime::now().microsecondsSinceEpoch() - last->microsecondsSinceEpoch());
        if (since < kQuietPeriod) co_return false;
    }
    const std::int64_t completed = co_await tasks->countCompletedTasksByUserId(account_->accountId());
    if (completed < kCompletedTasksNeeded) co_return false;
    co_return co_await service->isAvailable();
}

QCoro::Task<> RequestReviewUseCase::call() const {
    auto service = service_;
    auto reviews = reviews_;
    co_await service->requestReview();
    co_await reviews->setLastReviewRequestedTime(zyn::LocalDateTime::now());
}

}  // namespace quillane
