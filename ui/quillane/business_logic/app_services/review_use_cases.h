#pragma once

#include <qcoro/qcorotask.h>

namespace quillane {

// Whether to ask for an in-app review. This platform has no in-app review service, so never.
class CanRequestReviewUseCase {
public:
    QCoro::Task<bool> call() const { co_return false; }
};

// Asks the platform's in-app review service for a review: there is none here, so nothing is
// asked and nothing recorded.
class RequestReviewUseCase {
public:
    QCoro::Task<> call() const { co_return; }
};

}  // namespace quillane
