// Making a task from the Inbox and Today pages and handing a task to someone: the events sent
// through the task engine, and the inbox as the box events leave it in a real database file.
#include "ui/quillane/business_logic/boxes/task_inbox_use_cases.h"

#include "kit/async/exception.h"
#include "kit/async/wait.h"
#include "ui/quillane/business_logic/account/zyn_account_repository.h"
#include "ui/quillane/business_logic/boxes/testing/applying_box_engine.h"
#include "ui/quillane/business_logic/delta_documents/testing/recording_document_sync_engine.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/quillane/business_logic/tasks/testing/recording_task_sync_engine.h"
#include "ui/quillane/business_logic/users/users_repository.h"
#include "ui/quillane/database/zyn_database.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quillane::testing {
namespace {

// The stored account, the assignee of the "mine" case and the user `me` all share this id. Whether
// a task counts as mine rests on that match.
const QString kMe = QStringLiteral("me");

// Wires the real use cases to a real database file, while the engines in between record what they
// are sent. The box engine is built on the same `boxes` repository that the tests read, so a box
// event changes the inbox that inbox() then reports. The task engine and the notes engine are only
// looked at for what they recorded.
class TaskInboxUseCases : public ::testing::Test {
protected:
    // Writes the account and the starting inbox straight to the repositories. Nothing passes
    // through boxEngine here, so its `sent` list is still empty when a test begins.
    TaskInboxUseCases() {
        account->setAccountId(kMe);
        await(boxes->insertOrReplace(BoxIdentifier::inbox, 4));
        await(boxes->setTasksInBox(BoxIdentifier::inbox, {{"old", "explicit_user_action", 0}}));
    }
    template <class T = void>
    T await(QCoro::Task<T> task) {
        // Runs posted work until the task is done, with 2000 as the limit, so the tests can be
        // written as plain sequential code.
        return kit::runPostedUntilDone(std::move(task), 2000);
    }
    // The inbox as (task, reason), top first.
    std::vector<std::pair<QString, QString>> inbox() {
        std::vector<std::pair<QString, QString>> found;
        for (const auto& p : await(boxes->getTaskPositionsForBoxId(BoxIdentifier::inbox))) {
            // The position rows carry no reason, so it is looked up per task. A missing reason
            // shows as an empty string instead of stopping the test.
            const auto reason = await(boxes->getReasonTaskInBox(BoxIdentifier::inbox, p.taskId));
            found.emplace_back(p.taskId, reason ? reason->name() : QString());
        }
        return found;
    }
    // Takes the same path as the app, through addToBox and its engine. A test that counts box
    // events must therefore clear `boxEngine->sent` after placing a task.
    void placeInInbox(const QString& taskId, const ReasonInBox& reason) { await(addToBox->call(taskId, BoxIdentifier::inbox, reason)); }
    // Gives the message of the kit::Exception that `run` throws, or a null QString when it throws
    // nothing. An exception of another type passes through and fails the test.
    QString failure(const std::function<void()>& run) {
        try {
            run();
        } catch (const kit::Exception& e) {
            return e.message();
        }
        return {};
    }

    // Members are built in this order and destroyed in reverse: the directory must exist before
    // the database opens its file there, and must outlive it.
    QTemporaryDir dir;
    ZynDatabase database{dir.filePath(ZynDatabase::fileName)};
    std::shared_ptr<ZynAccountRepository> account = std::make_shared<ZynAccountRepository>(
        AccountSharedPreferences(std::make_shared<StreamingPreferences>(std::make_shared<MemoryPreferencesStore>())));
    std::shared_ptr<ZynDatabaseBoxesRepository> boxes = std::make_shared<ZynDatabaseBoxesRepository>(database);
    std::shared_ptr<ZynDatabaseUsersRepository> users = std::make_shared<ZynDatabaseUsersRepository>(database);
    std::shared_ptr<ApplyingBoxEngine> boxEngine = std::make_shared<ApplyingBoxEngine>(boxes);
    std::shared_ptr<RecordingTaskSyncEngine> taskEngine = std::make_shared<RecordingTaskSyncEngine>();
    std::shared_ptr<RecordingDocumentSyncEngine> notes = std::make_shared<RecordingDocumentSyncEngine>();
    std::shared_ptr<AddTaskToBoxUseCase> addToBox =
        std::make_shared<AddTaskToBoxUseCase>(boxes, boxEngine, std::make_shared<RecordingErrorReportingService>());
    // The id maker is fixed, so each task made is "new", the id expected in the inbox lists. All
    // cases can reuse it because the inbox is reset before each one.
    CreateTaskAndUpdateInboxUseCase create{std::make_shared<CreateTaskUseCase>(taskEngine, notes, [] { return QStringLiteral("new"); }),
                                           std::make_shared<UpdateInboxPostTaskCreationUseCase>(account, addToBox)};
    ChangeTaskAssigneeUseCase assign{taskEngine, users, account, boxes, std::make_shared<RemoveTaskFromBoxUseCase>(boxEngine)};
};

// On the inbox page the assignee makes no difference and the reason is the user's own action. On
// the today page only a task assigned to the account's user enters the inbox, and then by the
// system rule.
TEST_F(TaskInboxUseCases, ATaskMadeOnAPageGoesToTheTopOfTheInboxByItsRule) {
    using Inbox = std::vector<std::pair<QString, QString>>;
    const Inbox untouched{{"old", "explicit_user_action"}};
    const struct {
        const char* name;
        TaskCreationScope scope;
        std::optional<QString> assignee;
        Inbox after;
    } cases[] = {
        {"inbox page, someone else's", TaskCreationScope::inbox, QStringLiteral("bob"), {{"new", "explicit_user_action"}, {"old", "explicit_user_action"}}},
        {"inbox page, no one's", TaskCreationScope::inbox, std::nullopt, {{"new", "explicit_user_action"}, {"old", "explicit_user_action"}}},
        {"today page, mine", TaskCreationScope::today, kMe, {{"new", "implicit_system_rule"}, {"old", "explicit_user_action"}}},
        {"today page, no one's", TaskCreationScope::today, std::nullopt, untouched},
        {"today page, someone else's", TaskCreationScope::today, QStringLiteral("bob"), untouched},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database. setTasksInBox removes all links of the box first, so the
        // "new" link left by the case before is gone.
        await(boxes->setTasksInBox(BoxIdentifier::inbox, {{"old", "explicit_user_action", 0}}));
        taskEngine->sent.clear();
        NewTask task;
        task.title = QStringLiteral("Call");
        task.assigneeId = c.assignee;
        task.scope = c.scope;
        task.labels = QStringList{QStringLiteral("home")};
        // The inception time and the seen flag are filled in on purpose: the checks below show
        // that neither reaches the event.
        task.inceptionAt = DateTime(zyn::UtcDateTime(2025, 3, 1, 9));
        task.seen = false;
        EXPECT_EQ(await(create.call(task)), "new");
        // This has to be an ASSERT: the next line takes the front of `sent`, which must not be
        // empty.
        ASSERT_EQ(taskEngine->caseNames(), std::vector<QString>{"created"});
        const auto& created = *taskEngine->sent.front().event.as<TaskEvent::Created>();
        EXPECT_EQ(created.title, "Call");
        EXPECT_EQ(created.assigneeId, c.assignee);
        EXPECT_EQ(created.labels, task.labels);
        // These pages never give an inception time or a seen flag; the task is made without them.
        EXPECT_EQ(created.timestamp, std::nullopt);
        EXPECT_EQ(created.seen, std::nullopt);
        EXPECT_EQ(inbox(), c.after);
    }
    // `notes->created` is never cleared in the loop, so it adds up to one document per case, five
    // in all, including the tasks that stay out of the inbox.
    EXPECT_EQ(notes->created.size(), std::size(cases));
}

TEST_F(TaskInboxUseCases, ACreationFailureSkipsTheInboxAndAnUnknownAccountFailsAfterTheTaskExists) {
    // The engine now fails on sending. The error must reach the caller with its message unchanged,
    // and the inbox step must not run.
    taskEngine->failure = std::make_exception_ptr(kit::StateError(QStringLiteral("offline store closed")));
    NewTask task;
    task.title = QStringLiteral("Call");
    task.scope = TaskCreationScope::inbox;
    EXPECT_EQ(failure([&] { await(create.call(task)); }), "offline store closed");
    EXPECT_TRUE(boxEngine->sent.empty());

    taskEngine->failure = nullptr;
    // With the engine working again, the missing account is the only thing left to fail.
    await(account->clear());
    EXPECT_NE(failure([&] { await(create.call(task)); }), QString());
    // `sent` was not cleared between the two calls. A single "created" thus shows that the refused
    // call recorded nothing and that the second one was sent before the account was needed.
    EXPECT_EQ(taskEngine->caseNames(), std::vector<QString>{"created"});
    EXPECT_TRUE(boxEngine->sent.empty());
}

TEST_F(TaskInboxUseCases, HandingATaskToSomeoneElseTakesItOutOfTheInboxByHowItGotThere) {
    User bob;
    bob.id = QStringLiteral("bob");
    bob.email = QStringLiteral("bob@example.com");
    User me;
    me.id = kMe;
    const struct {
        const char* name;
        // Empty means that the task is never placed, so the inbox has no link to remove.
        std::optional<ReasonInBox> placed;
        std::optional<User> assignee;
        // It is true for "handed to me" and "unassigned" too, to show that the flag alone never
        // removes a task: it must also go to someone else.
        bool evenIfExplicit;
        bool staysInInbox;
    } cases[] = {
        {"put there by the rule", ReasonInBox::implicitSystemRule, bob, false, false},
        {"put there by the user", ReasonInBox::explicitUserAction, bob, false, true},
        {"put there by the user, asked to remove", ReasonInBox::explicitUserAction, bob, true, false},
        {"handed to me", ReasonInBox::implicitSystemRule, me, true, true},
        {"unassigned", ReasonInBox::implicitSystemRule, std::nullopt, true, true},
        {"not in the inbox", std::nullopt, bob, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        await(boxes->setTasksInBox(BoxIdentifier::inbox, {}));
        if (c.placed) placeInInbox("t", *c.placed);
        taskEngine->sent.clear();
        // Cleared only after the placing above, which sends through this engine as well; otherwise
        // the count at the end would include it.
        boxEngine->sent.clear();
        await(assign.call("t", c.assignee, c.evenIfExplicit));
        ASSERT_EQ(taskEngine->caseNames(), std::vector<QString>{"assigneeChanged"});
        // Unassigning still sends an event, with no assignee id in it.
        const std::optional<QString> sentId = c.assignee ? std::optional(c.assignee->id) : std::nullopt;
        EXPECT_EQ(taskEngine->sent.front().event.as<TaskEvent::AssigneeChanged>()->assigneeId, sentId);
        if (c.assignee) {
            // The assignee is stored along with the change: nothing else in this test writes to
            // `users`.
            const auto stored = await(users->getUserById(c.assignee->id));
            ASSERT_TRUE(stored);
            EXPECT_EQ(stored->email, c.assignee->email);
        }
        EXPECT_EQ(await(boxes->getBoxTaskById(BoxIdentifier::inbox, "t")).has_value(), c.staysInInbox && c.placed);
        // Only a removal is ever sent, and only for a task the inbox holds.
        EXPECT_EQ(boxEngine->sent.size(), c.placed && !c.staysInInbox ? 1u : 0u);
    }
}

TEST_F(TaskInboxUseCases, TheInboxRuleOfAHandOverNeedsAKnownAccountAfterTheChangeIsSent) {
    // A link made by the system rule would be removed on a hand-over to bob, so the link still
    // found at the end shows that the removal was not reached.
    placeInInbox("t", ReasonInBox::implicitSystemRule);
    await(account->clear());
    User bob;
    bob.id = QStringLiteral("bob");
    // The third argument is left to its default. The call fails for want of an account, yet the
    // assignee change is already recorded and is not taken back.
    EXPECT_NE(failure([&] { await(assign.call("t", bob)); }), QString());
    EXPECT_EQ(taskEngine->caseNames(), std::vector<QString>{"assigneeChanged"});
    EXPECT_TRUE(await(boxes->getBoxTaskById(BoxIdentifier::inbox, "t")).has_value());
}

}  // namespace
}  // namespace quillane::testing
