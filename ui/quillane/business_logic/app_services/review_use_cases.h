#pragma once

// The in-app review: whether the user may be asked for a review in the platform's store, and the
// asking. Evaluated after every change of a task's completion.
#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdint>
#include <memory>

namespace quillane {

class AccountRepository;
class InAppReviewRepository;
class TasksRepository;

// The platform's review prompt.
class InAppReviewService {
public:
    virtual ~InAppReviewService() = default;
    virtual QCoro::Task<bool> isAvailable() = 0;
    virtual QCoro::Task<> requestReview() = 0;
};

// This platform's: there is no store prompt, so never available and nothing shown.
class NoopInAppReviewService final : public InAppReviewService {
public:
    QCoro::Task<bool> isAvailable() override { co_return false; }
    QCoro::Task<> requestReview() override { co_return; }
};

// Not within 30 days of the last request, not before the user completed 7 tasks they created,
// and then only when the platform offers the prompt.
class CanRequestReviewUseCase {
public:
    static constexpr std::chrono::seconds kQuietPeriod{30 * 86400};
    static constexpr std::int64_t kCompletedTasksNeeded = 7;

    CanRequestReviewUseCase(std::shared_ptr<InAppReviewRepository> reviews, std::shared_ptr<TasksRepository> tasks,
                            std::shared_ptr<AccountRepository> account, std::shared_ptr<InAppReviewService> service)
        : reviews_(std::move(reviews)), tasks_(std::move(tasks)), account_(std::move(account)), service_(std::move(service)) {}
    QCoro::Task<bool> call() const;

private:
    std::shared_ptr<InAppReviewRepository> reviews_;
    std::shared_ptr<TasksRepository> tasks_;
    std::shared_ptr<AccountRepository> account_;
    std::shared_ptr<InAppReviewService> service_;
};

// Shows the prompt, then records when.
class RequestReviewUseCase {
public:
    RequestReviewUseCase(std::shared_ptr<InAppReviewService> service, std::shared_ptr<InAppReviewRepository> reviews)
        : service_(std::move(service)), reviews_(std::move(reviews)) {}
    QCoro::Task<> call() const;

private:
    std::shared_ptr<InAppReviewService> service_;
    std::shared_ptr<InAppReviewRepository> reviews_;
};

}  // namespace quillane
