// The content use cases: membership events through a recording documents engine, body patches
// through the real rich-text sync engine on a real database file (and from a window over the
// IPC), tasks read from the real tasks table.
#include "ui/quillane/business_logic/document/use_cases/document_content_use_cases.h"

#include "ui/quillane/business_logic/app_services/testing/review_rules.h"
#include "ui/quillane/business_logic/delta_documents/delta_document_persistence.h"
#include "ui/quillane/business_logic/delta_documents/ipc_realtime_document_sync_engine.h"
#include "ui/quillane/business_logic/document/use_cases/tests/list_bodies_fixture.h"
#include "ui/quillane/business_logic/document/repositories/documents_repository.h"
#include "ui/quillane/business_logic/document/testing/recording_documents_sync_engine.h"
#include "ui/quillane/business_logic/document/utils/delta_document.h"
#include "ui/quillane/business_logic/document/utils/invalid_delta_document_error.h"
#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"
#include "ui/quillane/business_logic/tasks/repositories/zyn_database_tasks_repository.h"
#include "ui/quillane/business_logic/tasks/testing/recording_task_sync_engine.h"
#include "ui/quillane/business_logic/tasks/use_cases/change_task_completed_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/remove_subtask_from_task_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/watch_task_by_id_use_case.h"

namespace quillane::testing {
namespace {

using E = DocumentEvent;
using kit::Delta;
using N = DeltaDocumentNode;
// The id matches the 'list' that storeTask links its rows to, so body and membership belong to the
// same list.
const DocumentIdentifier kList = DocumentIdentifier::document("list");

// Combines the fixture's stored bodies and push queue with recording engines, so a test can check
// a body, the pushes queued for it and the events sent in one place.
class DocumentContentUseCases : public ListBodiesFixture {
protected:
    using ListBodiesFixture::body;
    // Without the using declaration above, this overload would hide the base's body(identifier).
    Delta body() { return body(kList); }
    // Inserts the row and links it to 'list' in one step; the two flags are independent, so a task
    // can be both completed and deleted.
    void storeTask(const QString& id, const QString& title, bool completed = false, bool deleted = false) {
        Task task;
        task.id = id;
        task.authorId = task.ownerId = QStringLiteral("me");
        task.title = title;
        if (completed) task.completedAt = zyn::UtcDateTime(2025, 3, 1);
        if (deleted) task.deletedAt = zyn::UtcDateTime(2025, 3, 2);
        database->insert(Companion::of(QStringLiteral("tasks"), task.toColumns()));
        database->sql().execute(QStringLiteral("INSERT INTO documents_tasks (document_id, task_id) VALUES ('list', ?1)"), {id});
    }
    DeleteNodeFromDocumentUseCase deleteNode() { return DeleteNodeFromDocumentUseCase(realtime, getTask); }

    std::shared_ptr<RecordingDocumentsSyncEngine> documentsEngine = std::make_shared<RecordingDocumentsSyncEngine>();
    std::shared_ptr<RecordingTaskSyncEngine> tasksEngine = std::make_shared<RecordingTaskSyncEngine>();
    // Member initialisers run after the base's constructor but before SetUp, so the fixture must
    // have filled `tasks` by the end of its construction.
    std::shared_ptr<GetTaskByIdUseCase> getTask = std::make_shared<GetTaskByIdUseCase>(tasks);
};

TEST_F(DocumentContentUseCases, MembershipUseCasesSendOneEventEachTheWayTheirChangeNeeds) {
    auto engine = documentsEngine;
    await(AddTaskIdsToDocumentUseCase(engine).call("l", {"a", "b"}));
    // An empty id list sends nothing, so the expected events go straight from b's addition to the
    // removals.
    await(AddTaskIdsToDocumentUseCase(engine).call("l", {}));
    await(RemoveTaskFromDocumentUseCase(engine).call("l", "a"));
    await(RemoveTaskFromDocumentUseCase(engine).call("l", "b", false));
    await(AddSublistToDocumentUseCase(engine).call("l", "s"));
    await(AddSublistToDocumentUseCase(engine).call("m", "s", QStringLiteral("01HULID")));
    await(RemoveSublistFromDocumentUseCase(engine).call("l", "s"));
    await(RemoveSublistFromDocumentUseCase(engine).call("l", "s", false, QStringLiteral("01HULID")));
    await(RemoveAttachmentFromDocumentUseCase(engine).call("l", "att"));
    await(AddAttachmentToDocumentUseCase(engine).call("l", "att"));
    EXPECT_EQ(engine->queued, (std::vector<E>{
                                  E::taskAdded({.id = "l", .taskId = "a"}),
                                  E::taskAdded({.id = "l", .taskId = "b"}),
                                  E::taskRemoved({.id = "l", .taskId = "a", .removeRelationLocally = true}),
                                  E::taskRemoved({.id = "l", .taskId = "b", .removeRelationLocally = false}),
                                  E::sublistAdded({.id = "l", .sublistId = "s"}),
                                  E::sublistAdded({.id = "m", .sublistId = "s", .followedBy = QStringLiteral("01HULID")}),
                                  E::sublistRemoved({.id = "l", .sublistId = "s", .removeRelationLocally = true}),
                                  E::sublistRemoved({.id = "l", .sublistId = "s", .removeRelationLocally = false}),
                                  E::attachmentRemoved({.id = "l", .attachmentId = "att"}),
                              }));
    // Positions 6 and 7 are the two sublistRemoved events, sent without and with a ULID.
    EXPECT_EQ(engine->queuedUlids[6], std::nullopt);
    EXPECT_EQ(engine->queuedUlids[7], QStringLiteral("01HULID")) << "the given ULID is the event's own";
    // Adding an attachment is the one change in this test that takes the synchronous path, which
    // is why it is absent from `queued`.
    EXPECT_EQ(engine->synchronous, (std::vector<E>{E::attachmentAdded({.id = "l", .attachmentId = "att"})}));
}

// A rejection and an unreachable server must each come through with their own type, and neither
// send may be recorded as made.
TEST_F(DocumentContentUseCases, FailedSendsReachTheCaller) {
    documentsEngine->failure = std::make_exception_ptr(ServerRejectedEventException(403));
    EXPECT_THROW(await(AddAttachmentToDocumentUseCase(documentsEngine).call("l", "att")), ServerRejectedEventException);
    documentsEngine->failure = std::make_exception_ptr(CannotReachServerException());
    EXPECT_THROW(await(AddAttachmentToDocumentUseCase(documentsEngine).call("l", "att")), CannotReachServerException);
    EXPECT_TRUE(documentsEngine->synchronous.empty());

    // The second of three sends fails: the first stays sent, the third is never made.
    documentsEngine->apply = [](const E& event) -> QCoro::Task<> {
        // The event is read as TaskAdded without a null check, which holds because only
        // AddTaskIdsToDocumentUseCase sends while this hook is set.
        if (event.as<E::TaskAdded>()->taskId == QStringLiteral("b")) throw kit::StateError(QStringLiteral("queue full"));
        co_return;
    };
    EXPECT_THROW(await(AddTaskIdsToDocumentUseCase(documentsEngine).call("l", {"a", "b", "c"})), kit::StateError);
    // Two, not one: the recording engine notes b before the hook throws, and c is never reached.
    ASSERT_EQ(documentsEngine->queued.size(), 2u);
    EXPECT_EQ(documentsEngine->queued[0].as<E::TaskAdded>()->taskId, QStringLiteral("a"));
}

TEST_F(DocumentContentUseCases, AddingANodePlacesItByIndexAndNeverLosesIt) {
    const N a = N::paragraph("a", "A"), b = N::paragraph("b", "B"), x = N::paragraph("x", "X");
    // With two nodes the valid places are 0 to 2. Indexes 9 and -1 lie outside and must append
    // rather than drop the node, so both give [a, b, x].
    const struct {
        const char* name;
        Delta before;
        std::optional<int> index;
        Delta after;
    } cases[] = {
        {"an empty body becomes the node, whatever the index", Delta(), 5, bodyOf({x})},
        {"index 0 puts it first", bodyOf({a, b}), 0, bodyOf({x, a, b})},
        {"index 1 puts it between", bodyOf({a, b}), 1, bodyOf({a, x, b})},
        {"the node count appends", bodyOf({a, b}), 2, bodyOf({a, b, x})},
        {"no index appends", bodyOf({a, b}), std::nullopt, bodyOf({a, b, x})},
        {"an index past the end appends", bodyOf({a, b}), 9, bodyOf({a, b, x})},
        {"a negative index appends", bodyOf({a, b}), -1, bodyOf({a, b, x})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name serves as the document id, so each case has a body of its own.
        const auto target = DocumentIdentifier::document(QString::fromUtf8(c.name));
        store(target, c.before);
        await(AddNodeToDocumentUseCase(realtime).call(x, target, c.index));
        EXPECT_EQ(body(target), c.after);
        // An ASSERT, since calling back() on an empty queue would be undefined.
        ASSERT_FALSE(queue->jobs.empty());
        EXPECT_EQ(queue->jobs.back()->push.identifier, target);
        EXPECT_EQ(queue->jobs.back()->push.origins, QStringList{"AddNodeToDocumentUseCase"});
    }
}

TEST_F(DocumentContentUseCases, AddingANodeThatIsThereOrIntoABrokenBodyChangesNothing) {
    const N a = N::paragraph("a", "A");
    store(kList, bodyOf({a}));
    // The node id alone decides: the text differs and the index is valid, yet neither the stored
    // text nor the order changes.
    await(AddNodeToDocumentUseCase(realtime).call(N::paragraph("a", "other text"), kList, 0));
    EXPECT_EQ(body(), bodyOf({a}));
    EXPECT_TRUE(queue->jobs.empty()) << "nothing pushed";

    // Two nodes with the id a make the body invalid, and the call must fail before x gets in.
    const Delta twice = bodyOf({a, N::paragraph("b", "B"), N::paragraph("a", "again")});
    store(kList, twice);
    EXPECT_THROW(await(AddNodeToDocumentUseCase(realtime).call(N::paragraph("x", "X"), kList, 0)), InvalidDeltaDocumentError);
    EXPECT_EQ(body(), twice);
    EXPECT_TRUE(queue->jobs.empty());
}

TEST_F(DocumentContentUseCases, DeletingANodeReturnsItAndATaskNodeAsItsTaskIsNow) {
    storeTask("t1", "Stored title");
    // Built by hand because this line carries bold text and an indent, which show that nothing is
    // lost when there is no row to rebuild the node from.
    Delta indentedMissing = Delta().insert("Old", {{"bold", true}}).insert("\n", {{"node_id", "m"}, {"task_id", "missing"}, {"indent", 1}});
    const N para = N::paragraph("p", "Text");
    const struct {
        const char* name;
        QString nodeId;
        std::optional<N> expected;
    } cases[] = {
        {"a paragraph comes back as it was", "p", para},
        {"a task line takes the stored title and only its two ids", "t", N::task("t", "t1", "Stored title")},
        {"a task without a row here comes back as removed, formatting and all", "m", N(indentedMissing)},
        {"an unknown node id removes nothing", "nope", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The body is rebuilt for each case, since a deletion in one would otherwise leave the
        // next a node short. The line's text differs from the stored title so that the result
        // shows which of the two came back.
        Delta before = bodyOf({para, N::task("t", "t1", "Edited in the line")});
        before = before.concat(indentedMissing);
        store(kList, before);
        // The queue keeps the jobs of earlier cases, so pushes are counted from here.
        const std::size_t pushes = queue->jobs.size();
        const auto removed = await(deleteNode().call(kList, c.nodeId));
        EXPECT_EQ(removed, c.expected);
        if (!c.expected) {
            EXPECT_EQ(body(), before);
            EXPECT_EQ(queue->jobs.size(), pushes);
            continue;
        }
        const DeltaDocument after(body());
        EXPECT_FALSE(after.containsNodeWithId(c.nodeId));
        // Three nodes went in: the paragraph, the t1 line and the line of the missing task.
        EXPECT_EQ(after.nodeCount(), 2);
        EXPECT_EQ(queue->jobs.size(), pushes + 1);
        EXPECT_EQ(queue->jobs.back()->push.origins, QStringList{"DeleteNodeFromDocumentUseCase"});
    }
}

TEST_F(DocumentContentUseCases, DeletingATasksLinesTakesEveryOneAndRebuildsTheLast) {
    storeTask("t1", "Title");
    // One task on two lines with different node ids and texts. The result must carry n2's id, from
    // the last line, and the row's title instead of "second".
    store(kList, bodyOf({N::task("n1", "t1", "first"), N::paragraph("p", "P"), N::task("n2", "t1", "second")}));
    const auto removed = await(DeleteTaskNodeFromDocumentUseCase(realtime, getTask).call(kList, "t1"));
    EXPECT_EQ(removed, N::task("n2", "t1", "Title"));
    EXPECT_EQ(body(), bodyOf({N::paragraph("p", "P")}));
    EXPECT_EQ(queue->jobs.back()->push.origins, QStringList{"DeleteTaskNodeFromDocumentUseCase"});
    // With no line left the answer is empty, not an error.
    EXPECT_EQ(await(DeleteTaskNodeFromDocumentUseCase(realtime, getTask).call(kList, "t1")), std::nullopt);
}

TEST_F(DocumentContentUseCases, ADeletionWhosePatchFailsBeforeItsEditFails) {
    // No body stored for the list.
    EXPECT_THROW(await(deleteNode().call(DocumentIdentifier::document("unknown"), "p")), kit::StateError);
    const Delta twice = bodyOf({N::paragraph("a", "A"), N::paragraph("b", "B"), N::paragraph("a", "again")});
    store(kList, twice);
    EXPECT_THROW(await(deleteNode().call(kList, "a")), InvalidDeltaDocumentError);
    // The body has no line for t1, yet this throws too: the repeated id a is caught by validation
    // before any search for the task.
    EXPECT_THROW(await(DeleteTaskNodeFromDocumentUseCase(realtime, getTask).call(kList, "t1")), InvalidDeltaDocumentError);
    EXPECT_EQ(body(), twice);
    EXPECT_TRUE(queue->jobs.empty());
}

TEST_F(DocumentContentUseCases, AWindowDeletesThroughTheHelpersEngineAndGetsTheNodeBack) {
    storeTask("t1", "Stored");
    // The typed text differs from the row's title, so the returned node shows that its title came
    // through getTask and not from the line sent over the IPC.
    store(kList, bodyOf({N::paragraph("p", "P"), N::task("t", "t1", "typed")}));
    auto served = serveRealtimeDocumentSyncEngine(*server_, [this] { return std::static_pointer_cast<RealtimeDocumentSyncEngine>(realtime); });
    EngineContext& window = startClient();
    auto proxy = std::make_shared<IpcRealtimeDocumentSyncEngine>(window);
    const auto removed = await(DeleteNodeFromDocumentUseCase(proxy, getTask).call(kList, "t"));
    EXPECT_EQ(removed, N::task("t", "t1", "Stored"));
    EXPECT_EQ(body(), bodyOf({N::paragraph("p", "P")}));
    // Only std::exception is required, so the test does not pin which type the failure has after
    // crossing the IPC.
    EXPECT_THROW(await(DeleteNodeFromDocumentUseCase(proxy, getTask).call(DocumentIdentifier::document("unknown"), "p")), std::exception);
}

TEST_F(DocumentContentUseCases, DisconnectingGoesByMembershipOrTakesTheSublistsLineFirst) {
    auto removeTask = std::make_shared<RemoveTaskFromDocumentUseCase>(documentsEngine);
    auto removeSubtask = std::make_shared<RemoveSubtaskFromTaskUseCase>(tasksEngine);
    DisconnectTaskFromDocumentOrTaskUseCase disconnect(removeSubtask, removeTask);
    await(disconnect.call(DocumentIdentifier::document("l"), "t"));
    await(disconnect.call(DocumentIdentifier::task("parent"), "t"));
    // Still a single event: the second call, with a task as the parent, went to the tasks engine.
    EXPECT_EQ(documentsEngine->queued, (std::vector<E>{E::taskRemoved({.id = "l", .taskId = "t", .removeRelationLocally = true})}));
    ASSERT_EQ(tasksEngine->sent.size(), 1u);
    EXPECT_EQ(tasksEngine->sent[0].event, TaskEvent::subtaskRemoved({.id = "parent", .subtaskId = "t", .removeRelationLocally = true}));

    store(kList, bodyOf({N::paragraph("p", "P"), N::sublist("s1", "sub")}));
    // Runs inside the send, so it sees the body as it is when the event goes out; a check
    // afterwards could not tell the order of the two steps.
    documentsEngine->apply = [this](const E&) -> QCoro::Task<> {
        EXPECT_EQ(body(), bodyOf({N::paragraph("p", "P")})) << "the line goes before the event";
        co_return;
    };
    DisconnectSublistFromDocumentUseCase disconnectSublist(std::make_shared<DeleteNodeFromDocumentUseCase>(deleteNode()),
                                                           std::make_shared<RemoveSublistFromDocumentUseCase>(documentsEngine));
    // The node id s1 finds the line, while the sublist id sub goes into the event.
    await(disconnectSublist.call("list", "s1", "sub"));
    // back(), because `queued` still holds the taskRemoved from the first half.
    EXPECT_EQ(documentsEngine->queued.back(), E::sublistRemoved({.id = "list", .sublistId = "sub", .removeRelationLocally = true}));
    EXPECT_EQ(documentsEngine->queuedUlids.back(), std::nullopt);
}

TEST_F(DocumentContentUseCases, ReopeningAListsTasksTouchesOnlyItsLiveCompletedOnes) {
    storeTask("done1", "A", true);
    storeTask("open", "B");
    storeTask("done2", "C", true);
    // Completed and deleted at once: it must be left out although its completion alone would
    // qualify it.
    storeTask("gone", "D", true, true);
    // A link whose task has no row must be passed over without failing the call.
    database->sql().execute(QStringLiteral("INSERT INTO documents_tasks (document_id, task_id) VALUES ('list', 'no-row')"));
    // The same user that storeTask writes as author and owner.
    const testing::ReviewRules review = testing::reviewRules(tasks, QStringLiteral("me"));
    auto completion = std::make_shared<ChangeTaskCompletedUseCase>(tasksEngine, tasks, std::make_shared<UserNotificationService>(), nullptr,
                                                                   review.canRequest, review.request);
    await(MarkTasksInDocumentIncompleteUseCase(completion, documents, tasks).call("list"));
    std::vector<QString> reopened;
    for (const auto& sent : tasksEngine->sent) {
        EXPECT_EQ(sent.event.caseName(), QStringLiteral("uncompleted"));
        reopened.push_back(sent.event.id());
    }
    // Sorted so that the order of the sends is not part of the expectation.
    std::sort(reopened.begin(), reopened.end());
    EXPECT_EQ(reopened, (std::vector<QString>{"done1", "done2"}));
}

}  // namespace
}  // namespace quillane::testing
