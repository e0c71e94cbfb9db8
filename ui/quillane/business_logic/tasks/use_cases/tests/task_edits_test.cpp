// Creating and editing tasks: the events each use case sends, in order, and what they read.
#include "ui/quillane/business_logic/analytics/analytics_repository.h"
#include "ui/quillane/business_logic/analytics/analytics_service.h"
#include "ui/quillane/business_logic/analytics/device_info_service.h"
#include "ui/quillane/business_logic/analytics/preferences_store.h"
#include "ui/quillane/business_logic/analytics/track_event_use_case.h"
#include "ui/quillane/business_logic/app_services/testing/review_rules.h"
#include "ui/quillane/business_logic/delta_documents/testing/recording_document_sync_engine.h"
#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"
#include "ui/quillane/business_logic/tasks/testing/recording_task_sync_engine.h"
#include "ui/quillane/business_logic/tasks/use_cases/add_attachment_to_task_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/add_new_label_to_task_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/change_task_completed_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/change_task_due_date_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/change_task_seen_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/create_task_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/get_tasks_dependencies_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/mark_subtasks_incomplete_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/clear_labels_from_task_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/remove_attachment_from_task_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/remove_label_from_task_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/remove_subtask_from_task_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/subscribe_to_task_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/unsubscribe_from_task_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/tests/use_case_test_support.h"

namespace quillane::testing {
namespace {

using RecordingDocuments = RecordingDocumentSyncEngine;

// Stands where the backend's analytics endpoint is: keeps the names it was asked to track.
struct RecordingAnalytics final : AnalyticsService {
    // Each entry pairs an event's name with its properties. An event tracked without properties is
    // stored with a default-built kit::Json, so a test can compare the second member without first
    // asking whether there was one.
    std::vector<std::pair<QString, kit::Json>> tracked;
    QCoro::Task<> trackEvent(QString name, QString, AnalyticsContext, std::optional<kit::Json> properties) override {
        tracked.emplace_back(name, properties.value_or(kit::Json()));
        co_return;
    }
};

// The use cases read rows from the base's real, database-backed `tasks` and send to a recording
// engine. That engine is made without the repository, so the rows a use case reads are the ones
// the test stored itself: an earlier send in the same test does not change them. Several
// expectations below rest on this.
class TaskEdits : public TaskViewsFixture {
protected:
    // `sent` keeps each event in order with its synchronous flag. Once `failure` is set, a send
    // throws it and records nothing, and it stays set, which is why the failing steps stand last
    // in their tests.
    std::shared_ptr<RecordingTaskSyncEngine> engine = std::make_shared<RecordingTaskSyncEngine>();
    std::shared_ptr<RecordingDocuments> notes = std::make_shared<RecordingDocuments>();
    std::shared_ptr<UserNotificationService> notifications = std::make_shared<UserNotificationService>();
    std::vector<QString> posted;
    // Members are initialised in declaration order, so this has to stay below `notifications` and
    // `posted`: the initialiser calls the first, and the listener appends to the second through
    // `this`.
    std::function<void()> stopListening =
        notifications->addListener([this](const std::shared_ptr<const UserNotification>& n) { posted.push_back(n->toString()); });

    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    // The real tracking use case with just its last stage replaced by `analytics`, which must
    // therefore be declared first. The preferences file lies in the fixture's temporary directory,
    // so no test sees the preferences another one left.
    std::shared_ptr<TrackEventUseCase> tracking = std::make_shared<TrackEventUseCase>(
        std::make_shared<SharedPreferencesAnalyticsRepository>(std::make_shared<JsonFilePreferencesStore>(dir.filePath("preferences.json"))),
        analytics, std::make_shared<DeviceInfoPlusService>());

    // Inside this namespace `testing::` means quillane::testing; GoogleTest's own namespace would
    // need a leading `::`. The rules read the fixture's `tasks`, which the base class has already
    // built by now.
    testing::ReviewRules review = testing::reviewRules(tasks, QStringLiteral("me"));
    // Returns a new use case by value over the shared engine, notifications and tracking. Whatever
    // several of them send within one test therefore ends up in the same `sent`, in call order.
    ChangeTaskCompletedUseCase completion() {
        return ChangeTaskCompletedUseCase(engine, tasks, notifications, tracking, review.canRequest, review.request);
    }
};

TEST_F(TaskEdits, CreationSendsOneCreatedEventAndStartsTheNotes) {
    // A fixed id generator makes the returned id predictable. Cases one and three have no id of
    // their own and both get "generated"; the second brings "mine", which must win over the
    // generator.
    const CreateTaskUseCase create(engine, notes, [] { return QStringLiteral("generated"); });
    const auto timed = DueDate{TaskDue::dateWithTime(zyn::UtcDateTime(2025, 3, 10, 9)), std::nullopt};
    const auto dated = DueDate{TaskDue::date(zyn::LocalDate(2025, 3, 10)), DailyRepetition{1}};
    // The three rows cover where the reminder comes from. A due with a time and no reminder gets
    // one at 0 minutes, that is, at the due time; a due with just a date gets none; a reminder
    // given by the caller (-1 hour) is kept even though that task has no due at all.
    const struct {
        NewTask task;
        const char* id;
        std::optional<ReminderOffset> reminder;
    } cases[] = {
        {{.title = "a", .dueDate = timed, .scope = TaskCreationScope::quickCommandButton}, "generated", ReminderOffset{ReminderOffsetType::minute, 0}},
        {{.id = QStringLiteral("mine"), .title = "b", .dueDate = dated, .scope = TaskCreationScope::inbox}, "mine", std::nullopt},
        {{.title = "c", .reminderOffset = ReminderOffset{ReminderOffsetType::hour, -1}, .scope = TaskCreationScope::talk, .seen = false},
         "generated", ReminderOffset{ReminderOffsetType::hour, -1}},
    };
    for (const auto& c : cases) {
        // Only the engine's record is emptied for each round. `notes->created` keeps growing,
        // which is what the counts of 3 and 4 after the loop rely on.
        engine->sent.clear();
        EXPECT_EQ(await(create.call(c.task)), QLatin1String(c.id));
        ASSERT_EQ(engine->sent.size(), 1u);
        const auto* created = engine->sent[0].event.as<TaskEvent::Created>();
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(created->id, QLatin1String(c.id));
        EXPECT_EQ(created->title, c.task.title);
        EXPECT_EQ(created->reminderOffset, c.reminder);
        EXPECT_EQ(created->scope, taskCreationScopeText(c.task.scope));
        EXPECT_EQ(created->seen, c.task.seen);
        // None of the three cases gives an inceptionAt, so the event carries no time of its own.
        EXPECT_EQ(created->timestamp, std::nullopt);
    }
    // `sent` still holds the last case here. The check inside the loop compares with
    // taskCreationScopeText, so it would pass whatever text that function gave; this one pins the
    // actual word for one scope.
    EXPECT_EQ(engine->sent[0].event.as<TaskEvent::Created>()->scope, QStringLiteral("talk"));
    ASSERT_EQ(notes->created.size(), 3u);
    // Index 1 is the second case, so the notes document is named after the caller's id and not the
    // generated one. The second member of the pair is the set of names handed over with the new
    // document.
    EXPECT_EQ(notes->created[1].first, DocumentIdentifier::task("mine"));
    EXPECT_EQ(notes->created[1].second, QSet<QString>{"CreateTaskUseCase"});
    // A given creation time is the event's time.
    engine->sent.clear();
    await(create.call({.inceptionAt = DateTime(zyn::UtcDateTime(2025, 1, 2)), .title = "d"}));
    EXPECT_EQ(engine->sent[0].event.as<TaskEvent::Created>()->timestamp, DateTime(zyn::UtcDateTime(2025, 1, 2)));
    // A failed send starts no notes.
    engine->failure = std::make_exception_ptr(kit::StateError("queue full"));
    // The successful "d" above brought the notes to 4. This attempt must leave them there, which
    // shows that the send comes before the notes are started and that its exception stops the
    // rest.
    EXPECT_THROW(await(create.call({.title = "e"})), kit::StateError);
    EXPECT_EQ(notes->created.size(), 4u);
}

TEST_F(TaskEdits, CompletingARepeatingTaskMovesItsDueInstead) {
    // Noon is given in local time and then converted, so the local date is 10 March in whatever
    // time zone the test runs. The scope keeps this clock in force until the test ends.
    kit::FakeClock today(zyn::LocalDateTime(2025, 3, 10, 12).toUtcDateTime().microsecondsSinceEpoch());
    kit::ClockScope scope(today, today);
    auto daily = taskRow("daily");
    // The due lies two days after the fake today, which tells the two ways of counting apart: one
    // day on from the due is 13 March, one day on from today would be 11 March. The test expects
    // the 13th.
    daily.dueDate = zyn::LocalDate(2025, 3, 12);
    daily.repetition = DailyRepetition{1};
    // It repeats but has no due date, so there is nothing to move and completing it sends a plain
    // "completed".
    auto undated = taskRow("undated");
    undated.repetition = DailyRepetition{1};
    await(tasks->upsertTask(daily));
    await(tasks->upsertTask(undated));
    auto use = completion();
    await(use.call("daily", true));
    await(use.call("undated", true));
    // No row has this id. The use case does not treat that as an error and still sends
    // "completed".
    await(use.call("missing", true));
    // The stored row was never completed, yet "uncompleted" is sent. The rule that an unchanged
    // state sends nothing is tested further down for plain tasks; this one repeats.
    await(use.call("daily", false));
    EXPECT_EQ(engine->caseNames(), (std::vector<QString>{"dueDateChanged", "completed", "completed", "uncompleted"}));
    const auto* moved = engine->sent[0].event.as<TaskEvent::DueDateChanged>();
    EXPECT_EQ(moved->due, TaskDue::date(zyn::LocalDate(2025, 3, 13)));
    EXPECT_EQ(moved->repetition, TaskRepetition(DailyRepetition{1}));
    // Four calls, one notification: just the completion that moved a due tells the user about the
    // next one.
    EXPECT_EQ(posted, std::vector<QString>{"UserNotification(nextDue: TaskDue.date(date: 2025-03-13))"});
    // Tracking may still be under way when the calls have returned, so the loop is pumped before
    // `tracked` is read.
    pump();
    ASSERT_EQ(analytics->tracked.size(), 1u);
    EXPECT_EQ(analytics->tracked[0].first, QStringLiteral("Repeating Task Completed"));
}

TEST_F(TaskEdits, ATimedDueOnATaskWithoutReminderAddsOneAtTheDueTime) {
    auto withReminder = taskRow("r");
    // This row already has a reminder and a repetition, so one change can show both rules: the
    // reminder must be left alone, and losing the repetition must be tracked.
    withReminder.reminderOffsetInMinutes = -30;
    withReminder.repetition = WeeklyRepetition{1, 1};
    await(tasks->upsertTask(taskRow("plain")));
    await(tasks->upsertTask(withReminder));
    // The reminder use case is handed in and shares the engine, so the reminder it adds shows up
    // in the same `sent`, after the due change that caused it.
    auto reminders = std::make_shared<ChangeTaskReminderUseCase>(engine);
    const ChangeTaskDueDateUseCase change(tasks, engine, tracking, reminders);
    const auto timed = DueDate{TaskDue::dateWithTime(zyn::UtcDateTime(2025, 3, 10, 9)), std::nullopt};
    // A due without a time sends its one event and adds no reminder. The timed due after it sends
    // two, which makes three in all, with the added reminder at index 2.
    await(change.call("plain", DueDate{TaskDue::date(zyn::LocalDate(2025, 3, 10)), std::nullopt}));
    await(change.call("plain", timed));
    EXPECT_EQ(engine->caseNames(), (std::vector<QString>{"dueDateChanged", "dueDateChanged", "reminderChanged"}));
    EXPECT_EQ(engine->sent[2].event.as<TaskEvent::ReminderChanged>()->reminderOffset, (ReminderOffset{ReminderOffsetType::minute, 0}));
    engine->sent.clear();
    // The repetition goes (weekly to none): tracked; the reminder it has stays.
    await(change.call("r", timed));
    pump();
    EXPECT_EQ(engine->caseNames(), std::vector<QString>{"dueDateChanged"});
    // One entry for all three changes so far: "plain" had no repetition before or after, so
    // neither of its changes was tracked. A repetition that was taken away is reported as "none".
    ASSERT_EQ(analytics->tracked.size(), 1u);
    EXPECT_EQ(analytics->tracked[0].first, QStringLiteral("Task Repetition Updated"));
    EXPECT_EQ(analytics->tracked[0].second, (kit::Json{{"task_id", "r"}, {"repetition_scheme", "none"}}));
}

TEST_F(TaskEdits, SmallEditsSendTheirOneEvent) {
    // The edits are wrapped in functions so that each one runs in its own round, after `sent` has
    // been emptied. No rows are stored for these ids: the use cases here get the engine and no
    // repository.
    const struct {
        std::function<QCoro::Task<>()> edit;
        // Compared as a whole event, so a field left out of the initialiser must hold its default
        // in the sent event too. The last row uses this: a null reminder is sent as
        // reminderChanged without an offset.
        TaskEvent expected;
        // True just for adding an attachment; removing one is sent the ordinary way, like the
        // other edits in the table.
        bool synchronous;
    } cases[] = {
        {[this] { return ChangeTaskSeenUseCase(engine).call("t", true); }, TaskEvent::seen({.id = "t"}), false},
        {[this] { return AddNewLabelToTaskUseCase(engine).call("t", "home"); }, TaskEvent::labelAdded({.id = "t", .label = "home"}), false},
        {[this] { return RemoveLabelFromTaskUseCase(engine).call("t", "home"); }, TaskEvent::labelRemoved({.id = "t", .label = "home"}), false},
        {[this] { return ClearLabelsFromTaskUseCase(engine).call("t"); }, TaskEvent::labelsCleared({.id = "t"}), false},
        {[this] { return SubscribeToTaskUseCase(engine).call("t"); }, TaskEvent::subscribed({.id = "t"}), false},
        {[this] { return UnsubscribeFromTaskUseCase(engine).call("t"); }, TaskEvent::unsubscribed({.id = "t"}), false},
        {[this] { return RemoveSubtaskFromTaskUseCase(engine).call("p", "s"); },
         TaskEvent::subtaskRemoved({.id = "p", .subtaskId = "s", .removeRelationLocally = true}), false},
        {[this] { return RemoveSubtaskFromTaskUseCase(engine).call("p", "s", false); },
         TaskEvent::subtaskRemoved({.id = "p", .subtaskId = "s", .removeRelationLocally = false}), false},
        {[this] { return AddAttachmentToTaskUseCase(engine).call("t", "att"); }, TaskEvent::attachmentAdded({.id = "t", .attachmentId = "att"}), true},
        {[this] { return RemoveAttachmentFromTaskUseCase(engine).call("t", "att"); },
         TaskEvent::attachmentRemoved({.id = "t", .attachmentId = "att"}), false},
        {[this] { return ChangeTaskReminderUseCase(engine).call("t", std::nullopt); }, TaskEvent::reminderChanged({.id = "t"}), false},
    };
    for (const auto& c : cases) {
        engine->sent.clear();
        await(c.edit());
        ASSERT_EQ(engine->sent.size(), 1u) << c.expected.toString().toStdString();
        EXPECT_EQ(engine->sent[0].event, c.expected);
        EXPECT_EQ(engine->sent[0].synchronous, c.synchronous) << c.expected.toString().toStdString();
    }
    // Seen false sends nothing; subtasks go one event each, in order, all to the parent.
    engine->sent.clear();
    await(ChangeTaskSeenUseCase(engine).call("t", false));
    EXPECT_TRUE(engine->sent.empty());
    await(AddSubtaskIdsToTaskUseCase(engine).call("p", {"a", "b", "c"}));
    // An empty list sends nothing, so the three events expected next all come from the call before
    // it.
    await(AddSubtaskIdsToTaskUseCase(engine).call("p", {}));
    ASSERT_EQ(engine->caseNames(), (std::vector<QString>{"subtaskAdded", "subtaskAdded", "subtaskAdded"}));
    for (int i = 0; i < 3; ++i) {
        // 'a' + i gives "a", "b" and "c" for 0, 1 and 2, which ties the sending order to the order
        // of the list passed in.
        EXPECT_EQ(engine->sent[i].event, TaskEvent::subtaskAdded({.id = "p", .subtaskId = QString(QChar('a' + i))}));
    }
    // A failed synchronous send links nothing and reaches the caller as it is.
    engine->sent.clear();
    engine->failure = std::make_exception_ptr(CannotReachServerException());
    EXPECT_THROW(await(AddAttachmentToTaskUseCase(engine).call("t", "att")), CannotReachServerException);
    EXPECT_TRUE(engine->sent.empty());
}

// A plain task already stored as asked (its completion handed again to the helper that took the
// place of one that stored it and died before it answered) sends nothing: a second event would
// complete it twice everywhere. The other way round, each sends its one event.
TEST_F(TaskEdits, ACompletionAskedForAgainOfAPlainTaskStoredSoSendsNothing) {
    // `done` is stored as completed and `open` as not completed, so the first two calls ask for
    // what the rows already say, and the last two ask for the opposite.
    auto done = taskRow("done");
    done.completedAt = DateTime(zyn::UtcDateTime(2025, 3, 3));
    await(tasks->upsertTask(done));
    await(tasks->upsertTask(taskRow("open")));
    auto use = completion();
    await(use.call("done", true));
    await(use.call("open", false));
    EXPECT_TRUE(engine->sent.empty()) << engine->caseNames().size();
    await(use.call("open", true));
    await(use.call("done", false));
    ASSERT_EQ(engine->caseNames(), (std::vector<QString>{"completed", "uncompleted"}));
    // The case names alone would also fit if the two tasks were mixed up, so the ids are checked
    // as well.
    EXPECT_EQ(engine->sent[0].event.id(), QStringLiteral("open"));
    EXPECT_EQ(engine->sent[1].event.id(), QStringLiteral("done"));
}

TEST_F(TaskEdits, ReopeningDescendantsGoesDeepestFirst) {
    // Builds a completed row. The tree below is top over child and open, with grandchild under
    // child; child and grandchild are the completed ones.
    auto done = [](const char* id) {
        auto t = taskRow(id);
        t.completedAt = DateTime(zyn::UtcDateTime(2025, 3, 3));
        return t;
    };
    await(tasks->upsertTask(taskRow("top")));
    await(tasks->upsertTask(done("child")));
    await(tasks->upsertTask(taskRow("open")));
    await(tasks->upsertTask(done("grandchild")));
    const DateTime at = zyn::UtcDateTime(2025, 3, 4);
    await(tasks->addSubtask("top", "child", std::nullopt, at));
    await(tasks->addSubtask("top", "open", std::nullopt, at));
    await(tasks->addSubtask("child", "grandchild", std::nullopt, at));
    // Wired from the real parts: the dependencies use case finds the descendants and puts them in
    // order, and the completion use case sends an event for each that needs it, through the
    // fixture's engine.
    const MarkSubtasksIncompleteUseCase reopen(std::make_shared<ChangeTaskCompletedUseCase>(completion()), tasks,
                                               std::make_shared<GetTasksDependenciesUseCase>(tasks));
    await(reopen.call("top"));
    // `top` and `open` are stored as not completed, so neither yields an event. Grandchild comes
    // before child, so a parent is reopened after what lies beneath it.
    ASSERT_EQ(engine->caseNames(), (std::vector<QString>{"uncompleted", "uncompleted"}));
    EXPECT_EQ(engine->sent[0].event.id(), QStringLiteral("grandchild"));
    EXPECT_EQ(engine->sent[1].event.id(), QStringLiteral("child"));
}

}  // namespace
}  // namespace quillane::testing
