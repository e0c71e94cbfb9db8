// The review rules over the real preferences file and database: the quiet period, the completed
// tasks the user created, then the platform's answer.
#include "ui/quillane/business_logic/app_services/review_use_cases.h"

#include "kit/async/fake_clock.h"
#include "kit/async/wait.h"
#include "ui/quillane/business_logic/account/zyn_account_repository.h"
#include "ui/quillane/business_logic/analytics/preferences_store.h"
#include "ui/quillane/business_logic/settings/app_preference_repositories.h"
#include "ui/quillane/business_logic/settings/streaming_preferences.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/quillane/business_logic/tasks/repositories/tests/tasks_repository_test_support.h"
#include "ui/quillane/business_logic/tasks/repositories/zyn_database_tasks_repository.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/zyn_utils/local_date_time.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace quillane {
namespace {

using namespace std::chrono_literals;

// A platform that offers the prompt, which this desktop's does not: what the rules hand on.
class OfferedPrompt final : public InAppReviewService {
public:
    QCoro::Task<bool> isAvailable() override { co_return true; }
    QCoro::Task<> requestReview() override {
        ++shown;
        co_return;
    }
    int shown = 0;
};

// Signs alice in and keeps the tasks, the last request time and the clock under the test's
// control, so that one condition can change while the others hold.
class Reviews : public ::testing::Test {
protected:
    void SetUp() override { account->setAccountId(QStringLiteral("alice")); }

    // The counter runs on across calls and authors, which keeps the row names distinct. Six for
    // alice, three for bob and one more for alice give alice-0 to alice-5, bob-6 to bob-8 and
    // alice-9. A repeated name could update a row instead of adding one.
    void completeTasks(int count, const QString& author = QStringLiteral("alice")) {
        for (int i = 0; i < count; ++i) {
            Task t = testing::taskRow(QStringLiteral("%1-%2").arg(author).arg(created_++));
            t.authorId = author;
            t.completedAt = DateTime(zyn::UtcDateTime(2025, 3, 2));
            testing::run(tasks->upsertTask(t));
        }
    }
    // Builds a new use case for each question, so nothing carries over between answers except what
    // the repositories and the clock hold.
    bool canRequest(std::shared_ptr<InAppReviewService> service) {
        return kit::runPostedUntilDone(CanRequestReviewUseCase(reviews, tasks, account, std::move(service)).call());
    }
    // Counts back from the fake clock, so the age is exact to the microsecond and does not drift
    // while the test runs.
    void reviewedAgo(std::chrono::seconds ago) {
        const auto at = zyn::LocalDateTime::fromMicrosecondsSinceEpoch(clock.nowMicros() - std::chrono::duration_cast<kit::Micros>(ago).count());
        kit::runPostedUntilDone(reviews->setLastReviewRequestedTime(at));
    }

    kit::FakeClock clock;
    // Declared after the clock it refers to and before the database and repositories, so it exists
    // while those are built and is gone before the clock is.
    kit::ClockScope scope{clock, clock};
    QTemporaryDir dir;
    ZynDatabase database{dir.filePath(ZynDatabase::fileName)};
    std::shared_ptr<TasksRepository> tasks = std::make_shared<ZynDatabaseTasksRepository>(&database);
    std::shared_ptr<ZynAccountRepository> account = std::make_shared<ZynAccountRepository>(
        AccountSharedPreferences(std::make_shared<StreamingPreferences>(std::make_shared<testing::MemoryPreferencesStore>())));
    std::shared_ptr<PreferencesStore> preferences = std::make_shared<JsonFilePreferencesStore>(dir.filePath("preferences.json"));
    std::shared_ptr<InAppReviewRepository> reviews = std::make_shared<SharedPreferencesInAppReviewRepository>(preferences);
    std::shared_ptr<OfferedPrompt> offered = std::make_shared<OfferedPrompt>();
    int created_ = 0;
};

TEST_F(Reviews, SevenCompletedOwnTasksAndThirtyQuietDaysLetThePlatformDecide) {
    // Six of her own completed, others' do not count.
    completeTasks(6);
    // With bob's three there are nine completed tasks in the table, which would pass a limit of
    // seven if authors were ignored.
    completeTasks(3, QStringLiteral("bob"));
    EXPECT_FALSE(canRequest(offered));
    completeTasks(1);
    EXPECT_TRUE(canRequest(offered));
    // This desktop has no prompt.
    EXPECT_FALSE(canRequest(std::make_shared<NoopInAppReviewService>()));

    // Seven tasks are already in place, so the age alone decides. Thirty days are 2,592,000
    // seconds: one second less is refused and exactly that many is allowed. Each round overwrites
    // the time of the round before.
    const struct {
        std::chrono::seconds ago;
        bool allowed;
    } cases[] = {{30 * 86400s - 3600s, false}, {30 * 86400s - 1s, false}, {30 * 86400s, true}, {90 * 86400s, true}, {0s, false}};
    for (const auto& c : cases) {
        reviewedAgo(c.ago);
        EXPECT_EQ(canRequest(offered), c.allowed) << c.ago.count();
    }
}

TEST_F(Reviews, ARequestShowsThePromptAndRecordsItsTime) {
    completeTasks(7);
    ASSERT_TRUE(canRequest(offered));
    kit::runPostedUntilDone(RequestReviewUseCase(offered, reviews).call());
    EXPECT_EQ(offered->shown, 1);
    const auto recorded = kit::runPostedUntilDone(reviews->getLastReviewRequestedTime());
    ASSERT_TRUE(recorded);
    // Compared in whole milliseconds, so a stored time that lost its last three digits still
    // matches.
    EXPECT_EQ(recorded->microsecondsSinceEpoch() / 1000, clock.nowMicros() / 1000);
    EXPECT_FALSE(canRequest(offered));
    // The recorded time came from this clock, so moving it by exactly thirty days reaches the
    // limit.
    clock.elapse(30 * 86400s);
    EXPECT_TRUE(canRequest(offered));
}

}  // namespace
}  // namespace quillane
