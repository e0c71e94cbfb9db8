// The marketing reports of shared and created lists over the real account repository (in a
// preferences store) and the real documents table.
#include "ui/quillane/business_logic/app_services/marketing_use_cases.h"

#include "ui/quillane/business_logic/account/zyn_account_repository.h"
#include "ui/quillane/business_logic/app_services/testing/recording_marketing_service.h"
#include "ui/quillane/business_logic/document/repositories/documents_repository.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/quillane/database/companion.h"
#include "ui/quillane/database/zyn_database.h"

#include "kit/async/wait.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quillane::testing {
namespace {

class MarketingUseCasesTest : public ::testing::Test {
protected:
    template <class T = void>
    T run(QCoro::Task<T> task) {
        return kit::runPostedUntilDone(std::move(task), 2000);
    }
    void addDocument(const QString& id, const QString& author, std::optional<DateTime> deletedAt = std::nullopt) {
        Document document;
        document.id = id;
        document.sequenceId = 1;
        document.title = id;
        document.ownerId = author;
        document.ownerType = OwnerType::account;
        document.authorId = author;
        document.createdAt = document.updatedAt = zyn::UtcDateTime(2025, 3, 1);
        document.deletedAt = deletedAt;
        document.emoji = QStringLiteral("x");
        database.insert(Companion::of(QStringLiteral("documents"), document.toColumns()));
    }

    QTemporaryDir dir;
    ZynDatabase database{dir.filePath(ZynDatabase::fileName)};
    std::shared_ptr<MemoryPreferencesStore> store = std::make_shared<MemoryPreferencesStore>();
    std::shared_ptr<ZynAccountRepository> account =
        std::make_shared<ZynAccountRepository>(AccountSharedPreferences(std::make_shared<StreamingPreferences>(store)));
    std::shared_ptr<ZynDatabaseDocumentsRepository> documents = std::make_shared<ZynDatabaseDocumentsRepository>(&database);
    std::shared_ptr<RecordingMarketingService> marketing = std::make_shared<RecordingMarketingService>();
};

// Each share in turn and the reports it adds: the third and the fifth different list each reach
// their milestone once; the fourth, and a list shared again with someone else, reach none.
TEST_F(MarketingUseCasesTest, TheThirdAndTheFifthSharedListEachReachTheirMilestoneOnce) {
    account->setAccountId(QStringLiteral("me"));
    const TrackMarketingShareEventsUseCase track(marketing, account);
    const struct {
        const char* list;
        QStringList reports;
    } shares[] = {
        {"a", {"listShared"}},
        {"b", {"listShared"}},
        {"c", {"listShared", "thirdListShared"}},
        {"c", {"listShared"}},
        {"d", {"listShared"}},
        {"a", {"listShared"}},
        {"e", {"listShared", "fifthListShared"}},
        {"f", {"listShared"}},
    };
    for (const auto& share : shares) {
        marketing->reports.clear();
        run(track.call(QString::fromLatin1(share.list)));
        EXPECT_EQ(marketing->reports, share.reports) << "sharing " << share.list;
    }
    EXPECT_EQ(run(account->getSharedListCount()), 6);

    // The next account that signs in here starts counting again.
    run(account->clear());
    account->setAccountId(QStringLiteral("next"));
    for (const char* list : {"a", "b", "c"}) {
        marketing->reports.clear();
        run(track.call(QString::fromLatin1(list)));
    }
    EXPECT_EQ(marketing->reports, (QStringList{"listShared", "thirdListShared"}));
}

// After each creation, the user's lists in the table (deleted ones and other authors' not
// counted) decide the milestone.
TEST_F(MarketingUseCasesTest, TheThirdAndTheFifthListTheUserAuthoredReachTheirMilestone) {
    account->setAccountId(QStringLiteral("me"));
    addDocument(QStringLiteral("theirs-1"), QStringLiteral("them"));
    addDocument(QStringLiteral("theirs-2"), QStringLiteral("them"));
    addDocument(QStringLiteral("gone"), QStringLiteral("me"), zyn::UtcDateTime(2025, 3, 2));
    const TrackMarketingListCreatedEventsUseCase track(documents, marketing, account);
    const QStringList afterEach[] = {
        {"listCreated"}, {"listCreated"}, {"listCreated", "thirdListCreated"}, {"listCreated"}, {"listCreated", "fifthListCreated"},
        {"listCreated"},
    };
    int created = 0;
    for (const auto& reports : afterEach) {
        addDocument(QStringLiteral("mine-%1").arg(++created), QStringLiteral("me"));
        marketing->reports.clear();
        run(track.call());
        EXPECT_EQ(marketing->reports, reports) << "after list " << created;
    }

    // Without a signed-in account nothing is counted or reported.
    run(account->clear());
    marketing->reports.clear();
    EXPECT_THROW(run(track.call()), kit::StateError);
    EXPECT_TRUE(marketing->reports.isEmpty());
}

}  // namespace
}  // namespace quillane::testing
