#pragma once

// The marketing service's reports of lists shared and created, with their milestones at the
// third and the fifth list. Nothing waits for them: the share and the creation start them and go
// on. This platform's marketing service reports nothing.
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>

namespace quillane {

class AccountRepository;
class DocumentsRepository;
class MarketingService;

// After a list was shared with someone: counts the list as shared by the account, reports the
// share, then, when this list made the account's shared lists three or five, that milestone. A
// list shared again (with another person) is no new shared list, so it reaches no milestone.
class TrackMarketingShareEventsUseCase {
public:
    TrackMarketingShareEventsUseCase(std::shared_ptr<MarketingService> marketing, std::shared_ptr<AccountRepository> account)
        : marketing_(std::move(marketing)), account_(std::move(account)) {}
    QCoro::Task<> call(QString documentId) const;

private:
    std::shared_ptr<MarketingService> marketing_;
    std::shared_ptr<AccountRepository> account_;
};

// After a list was created: reads how many lists the signed-in user authored (the created one
// among them), reports the creation, then the milestone when they are three or five.
class TrackMarketingListCreatedEventsUseCase {
public:
    TrackMarketingListCreatedEventsUseCase(std::shared_ptr<DocumentsRepository> documents, std::shared_ptr<MarketingService> marketing,
                                           std::shared_ptr<AccountRepository> account)
        : documents_(std::move(documents)), marketing_(std::move(marketing)), account_(std::move(account)) {}
    QCoro::Task<> call() const;

private:
    std::shared_ptr<DocumentsRepository> documents_;
    std::shared_ptr<MarketingService> marketing_;
    std::shared_ptr<AccountRepository> account_;
};

}  // namespace quillane
