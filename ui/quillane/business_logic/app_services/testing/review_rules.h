#pragma once

// The review rules as the tests of what runs them build them: over the given tasks, an account
// of the given id, a request record in memory and the given prompt (by default this platform's,
// which is never offered).
#include "ui/quillane/business_logic/account/zyn_account_repository.h"
#include "ui/quillane/business_logic/app_services/review_use_cases.h"
#include "ui/quillane/business_logic/settings/app_preference_repositories.h"
#include "ui/quillane/business_logic/settings/streaming_preferences.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"

#include <memory>

namespace quillane::testing {

struct ReviewRules {
    std::shared_ptr<InAppReviewRepository> record;
    std::shared_ptr<CanRequestReviewUseCase> canRequest;
    std::shared_ptr<RequestReviewUseCase> request;
};

inline ReviewRules reviewRules(std::shared_ptr<TasksRepository> tasks, const QString& accountId,
                               std::shared_ptr<InAppReviewService> prompt = std::make_shared<NoopInAppReviewService>()) {
    auto account = std::make_shared<ZynAccountRepository>(
        AccountSharedPreferences(std::make_shared<StreamingPreferences>(std::make_shared<MemoryPreferencesStore>())));
    account->setAccountId(accountId);
    std::shared_ptr<InAppReviewRepository> record =
        std::make_shared<SharedPreferencesInAppReviewRepository>(std::make_shared<MemoryPreferencesStore>());
    return {record, std::make_shared<CanRequestReviewUseCase>(record, std::move(tasks), std::move(account), prompt),
            std::make_shared<RequestReviewUseCase>(prompt, record)};
}

}  // namespace quillane::testing
