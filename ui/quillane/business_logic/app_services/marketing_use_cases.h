#pragma once

#include <qcoro/qcorotask.h>

namespace quillane {

// Reports a created list to the marketing service. This platform's marketing service reports
// nothing, so neither does this; the list's creation starts it and does not wait for it.
class TrackMarketingListCreatedEventsUseCase {
public:
    QCoro::Task<> call() const { co_return; }
};

// Reports a list shared with a user to the marketing service, which on this platform reports
// nothing; the share starts it once the server took the share and does not wait for it.
class TrackMarketingShareEventsUseCase {
public:
    virtual ~TrackMarketingShareEventsUseCase() = default;
    virtual QCoro::Task<> call() const { co_return; }
};

}  // namespace quillane
