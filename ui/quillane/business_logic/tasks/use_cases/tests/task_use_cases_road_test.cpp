// The task use cases over the real task sync engine of a device against the stand-in backend
// on 127.0.0.1: what a window's click sends reaches the server and the user's other devices.
#include "ui/quillane/business_logic/tasks/testing/stand_in_task_device.h"

#include "kit/async/fake_clock.h"
#include "kit/http/testing/await_network.h"
#include "kit/json/json_parse.h"
#include "ui/quillane/business_logic/analytics/track_event_use_case.h"
#include "ui/quillane/business_logic/app_services/testing/review_rules.h"
#include "ui/quillane/business_logic/app_services/user_notification_service.h"
#include "ui/quillane/business_logic/delta_documents/testing/recording_document_sync_engine.h"
#include "ui/quillane/business_logic/tasks/use_cases/change_task_completed_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/create_task_use_case.h"
#include "ui/quillane/database/column_converters.h"

#include <gtest/gtest.h>

namespace quillane::testing {

// Tracking over a preferences file, its events kept in `tracked` instead of sent (built in
// task_use_cases_road_support.cpp: the analytics repository's header meets the IPC's names).
std::shared_ptr<TrackEventUseCase> localTracking(const QString& preferencesFile, std::shared_ptr<std::vector<QString>> tracked);

namespace {

using namespace std::chrono_literals;
using json = nlohmann::ordered_json;

class TaskUseCasesRoad : public StandInTaskRoad {
protected:
    // Noon of 10 March 2025, local time.
    TaskUseCasesRoad() : StandInTaskRoad(zyn::LocalDateTime(2025, 3, 10, 12).toUtcDateTime().microsecondsSinceEpoch()) {}

    QTemporaryDir dir;
    std::shared_ptr<UserNotificationService> notifications = std::make_shared<UserNotificationService>();
    std::vector<QString> posted;
    std::function<void()> stopListening =
        notifications->addListener([this](const std::shared_ptr<const UserNotification>& n) { posted.push_back(n->toString()); });
    std::shared_ptr<std::vector<QString>> tracked = std::make_shared<std::vector<QString>>();
    // The rich-text side: a created task's notes body is only started there.
    std::shared_ptr<RecordingDocumentSyncEngine> notes = std::make_shared<RecordingDocumentSyncEngine>();

    ChangeTaskCompletedUseCase completion(StandInTaskDevice& d) {
        const testing::ReviewRules review = testing::reviewRules(d.tasks, d.user.userId);
        return ChangeTaskCompletedUseCase(engineOf(d), d.tasks, notifications, localTracking(dir.filePath("preferences.json"), tracked),
                                          review.canRequest, review.request);
    }
    CreateTaskUseCase creation(StandInTaskDevice& d) { return CreateTaskUseCase(engineOf(d), notes); }
    std::vector<std::string> pushedMembers(StandInTaskDevice& d) {
        const auto pushes = server.control(QStringLiteral("pushes"), {{"topic", ("tasks:" + d.user.userId).toStdString()}}).json()["pushes"];
        std::vector<std::string> members;
        for (const auto& p : pushes) {
            const auto payload = kit::parseJson(p["payload"].get<std::string>());
            for (auto it = payload.begin(); it != payload.end(); ++it) {
                if (it.key().rfind("task", 0) == 0) members.push_back(it.key());
            }
        }
        return members;
    }
};

TEST_F(TaskUseCasesRoad, ATaskCreatedAndCompletedInAWindowReachesTheOtherDevice) {
    auto a = online("alice@example.com");
    auto b = online("alice@example.com");
    const QString t = waitFor(creation(*a).call({.title = "Ship it", .scope = TaskCreationScope::inbox}));
    waitFor(completion(*a).call(t, true));
    // Applied at once on A, then given its sequence ids by the server.
    ASSERT_TRUE(a->task(t).has_value());
    EXPECT_TRUE(a->task(t)->completedAt.has_value());
    ASSERT_TRUE(until([&] { return a->task(t)->sequenceId == 2 && a->count("SELECT count(*) FROM jobs") == 0; }));
    EXPECT_EQ(pushedMembers(*a), (std::vector<std::string>{"taskCreated", "taskCompleted"}));
    ASSERT_TRUE(until([&] { return b->task(t) && b->task(t)->sequenceId == 2; }));
    EXPECT_EQ(b->task(t)->title, QStringLiteral("Ship it"));
    EXPECT_EQ(converters::dateTimeToSql(*b->task(t)->completedAt), converters::dateTimeToSql(*a->task(t)->completedAt));
    EXPECT_TRUE(posted.empty());
    // The notes body of the new task was started once, on A.
    EXPECT_EQ(notes->created.size(), 1u);
}

TEST_F(TaskUseCasesRoad, ADailyTaskCompletedMovesItsDueOnEveryDevice) {
    auto a = online("ruth@example.com");
    auto b = online("ruth@example.com");
    const auto due = DueDate{TaskDue::date(zyn::LocalDate(2025, 3, 12)), DailyRepetition{1}};
    const QString t = waitFor(creation(*a).call({.title = "Water the plants", .dueDate = due, .scope = TaskCreationScope::today}));
    waitFor(completion(*a).call(t, true));
    // Not completed: the due moved to the next day, which the server stores as a due change.
    EXPECT_FALSE(a->task(t)->completedAt.has_value());
    EXPECT_EQ(a->task(t)->dueDate, zyn::LocalDate(2025, 3, 13));
    ASSERT_TRUE(until([&] { return a->count("SELECT count(*) FROM jobs") == 0; }));
    EXPECT_EQ(pushedMembers(*a), (std::vector<std::string>{"taskCreated", "taskDueDateChanged"}));
    ASSERT_TRUE(until([&] { return b->task(t) && b->task(t)->sequenceId == 2; }));
    EXPECT_EQ(b->task(t)->dueDate, zyn::LocalDate(2025, 3, 13));
    EXPECT_FALSE(b->task(t)->completedAt.has_value());
    EXPECT_EQ(posted, std::vector<QString>{"UserNotification(nextDue: TaskDue.date(date: 2025-03-13))"});
    ASSERT_TRUE(until([&] { return !tracked->empty(); }));
    EXPECT_EQ(tracked->front(), QStringLiteral("Repeating Task Completed"));
}

}  // namespace
}  // namespace quillane::testing
