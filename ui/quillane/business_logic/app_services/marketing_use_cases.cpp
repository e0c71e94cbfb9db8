#include "ui/quillane/business_logic/app_services/marketing_use_cases.h"

#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/app_services/marketing_service.h"
#include "ui/quillane/business_logic/document/repositories/documents_repository.h"

namespace quillane {

QCoro::Task<> TrackMarketingShareEventsUseCase::call(QString documentId) const {
    const std::shared_ptr<MarketingService> marketing = marketing_;
    const std::shared_ptr<AccountRepository> account = account_;
    auto added = account->addSharedList(std::move(documentId));
    const bool newList = co_await std::move(added);
    marketing->reportListShared();
    auto counted = account->getSharedListCount();
    const std::int64_t count = co_await std::move(counted);
    if (!newList) co_return;
    if (count == 3) marketing->reportThirdListShared();
    if (count == 5) marketing->reportFifthListShared();
}

QCoro::Task<> TrackMarketingListCreatedEventsUseCase::call() const {
    const std::shared_ptr<DocumentsRepository> documents = documents_;
    const std::shared_ptr<MarketingService> marketing = marketing_;
    auto counted = kit::first(documents->watchDocumentCountByAuthor(account_->accountId()));
    const std::int64_t count = co_await std::move(counted);
    marketing->reportListCreated();
    if (count == 3) marketing->reportThirdListCreated();
    if (count == 5) marketing->reportFifthListCreated();
}

}  // namespace quillane
