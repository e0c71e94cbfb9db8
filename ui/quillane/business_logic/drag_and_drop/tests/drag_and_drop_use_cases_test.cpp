// What a drop does: membership events (to recording list and task engines, box events applied
// to a real boxes table) and bodies patched by the real rich-text engine on a real database
// file.
#include "ui/quillane/business_logic/drag_and_drop/drag_and_drop_use_cases.h"

#include "kit/async/operation_errors.h"
#include "ui/quillane/business_logic/boxes/box_use_cases.h"
#include "ui/quillane/business_logic/boxes/testing/applying_box_engine.h"
#include "ui/quillane/business_logic/document/testing/recording_documents_sync_engine.h"
#include "ui/quillane/business_logic/document/use_cases/document_content_use_cases.h"
#include "ui/quillane/business_logic/document/use_cases/tests/list_bodies_fixture.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"
#include "ui/quillane/business_logic/tasks/testing/recording_task_sync_engine.h"
#include "ui/quillane/business_logic/tasks/use_cases/add_attachment_to_task_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/change_task_due_date_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/change_task_seen_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/remove_attachment_from_task_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/remove_subtask_from_task_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/watch_task_by_id_use_case.h"
#include "ui/zyn_utils/local_date.h"

namespace quillane::testing {
namespace {

using N = DeltaDocumentNode;
using D = DocumentIdentifier;

// Lists A and B and task P's notes. A holds task t (its line n1) and attachment att (line na);
// t also sits in the inbox.
class DragAndDrop : public ListBodiesFixture {
protected:
    // Tasks, lists and the attachment go in before the links that name them, and the inbox row
    // before its content. Members are initialised before this body runs, so boxes is ready for the
    // awaits at the end.
    DragAndDrop() {
        for (const char* id : {"A", "B", "C"}) storeList(id);
        for (const char* id : {"t", "P"}) storeTask(id);
        // Moves that write a new task line take its text from the stored task, so this title must
        // equal the "Call Ann" in newLine() or the body comparisons fail.
        database->sql().execute(QStringLiteral("UPDATE tasks SET title = 'Call Ann' WHERE id = 't'"));
        storeAttachment("att");
        // This row makes A count as holding t, apart from the line in A's body. Moves only record
        // their events here, so the link outlasts each drop: "taskRemoved A t" can be expected in
        // several cases of one test.
        link("documents_tasks", "task_id", "A", "t");
        link("documents_attachments", "attachment_id", "A", "att");
        store(D::document("A"), bodyA());
        store(D::document("B"), bodyB());
        store(D::task("P"), bodyP());
        await(boxes->insertOrReplace(BoxIdentifier::inbox, 1));
        await(boxes->setTasksInBox(BoxIdentifier::inbox, {{"t", "explicit_user_action", 0}}));
    }
    // The positions matter to the cases: t's line is at index 0, the attachment at 1, the
    // paragraph at 2.
    static kit::Delta bodyA() { return bodyOf({N::task("n1", "t", "Call Ann"), N::attachment("att", "na"), N::paragraph("pA", "Notes")}); }
    static kit::Delta bodyB() { return bodyOf({N::paragraph("pB", "Errands")}); }
    static kit::Delta bodyP() { return bodyOf({N::paragraph("pP", "Steps")}); }
    // The line a move writes for t. Its id is the one the generator in steps() hands out, which
    // tells it apart from the old line n1.
    static N newLine() { return N::task("fresh", "t", "Call Ann"); }

    // "<case> <id> <item>" of every event sent, list events and task events in one order.
    std::vector<QString> events() const { return sent; }
    // Flattens an event to one string, for example a subtaskAdded on P with subtaskId t becomes
    // "subtaskAdded P t". An event with none of the three keys ends in a blank item.
    void record(const QString& caseName, const QString& id, const kit::Json& json) {
        QString item;
        // A later key overwrites an earlier one, so an event carrying both taskId and subtaskId is
        // logged under the subtask.
        for (const char* key : {"taskId", "subtaskId", "attachmentId"}) {
            if (json.contains(key)) item = QString::fromStdString(json[key].get<std::string>());
        }
        sent.push_back(caseName + " " + id + " " + item);
    }
    // Reads the boxes table rather than a log: a task counts as in the inbox when a reason is
    // stored for it there.
    bool inInbox(const QString& taskId) { return await(boxes->getReasonTaskInBox(BoxIdentifier::inbox, taskId)).has_value(); }

    // The parts shared by all moves that put a task into a document. The generator is constant, so
    // a test can predict the new line's id; two new lines in one body would share it.
    TaskMoveSteps steps() {
        return TaskMoveSteps{IdGenerator([] { return QStringLiteral("fresh"); }),
                             std::make_shared<GetTaskByIdUseCase>(tasks),
                             std::make_shared<AddNodeToDocumentUseCase>(realtime),
                             std::make_shared<AddTaskIdsToDocumentUseCase>(documentsEngine),
                             std::make_shared<AddSubtaskIdsToTaskUseCase>(taskEngine),
                             std::make_shared<DocumentContainsTaskByIdUseCase>(documents, tasks),
                             errors};
    }
    std::shared_ptr<GetTaskByIdUseCase> getTask() { return std::make_shared<GetTaskByIdUseCase>(tasks); }
    std::shared_ptr<DeleteNodeFromDocumentUseCase> deleteNode() { return std::make_shared<DeleteNodeFromDocumentUseCase>(realtime, getTask()); }
    std::shared_ptr<RemoveTaskFromDocumentUseCase> removeTask() { return std::make_shared<RemoveTaskFromDocumentUseCase>(documentsEngine); }
    std::shared_ptr<RemoveTaskFromBoxUseCase> removeFromBox() { return std::make_shared<RemoveTaskFromBoxUseCase>(boxEngine); }
    // The source line is found by task, since callers pass only "t" and never a line id. Both
    // removers are supplied because the source may be a list or a task's notes.
    MoveTaskBetweenDocumentsUseCase betweenDocuments() {
        return MoveTaskBetweenDocumentsUseCase(steps(), std::make_shared<DeleteTaskNodeFromDocumentUseCase>(realtime, getTask()), removeTask(),
                                               std::make_shared<RemoveSubtaskFromTaskUseCase>(taskEngine));
    }
    MoveAttachmentBetweenDocumentsUseCase attachmentMove() {
        // The generator's id differs from "na", so a body shows whether the line was written anew
        // or carried over.
        return MoveAttachmentBetweenDocumentsUseCase({IdGenerator([] { return QStringLiteral("new-att-line"); }),
                                                      std::make_shared<AddNodeToDocumentUseCase>(realtime),
                                                      std::make_shared<AddAttachmentToDocumentUseCase>(documentsEngine),
                                                      std::make_shared<AddAttachmentToTaskUseCase>(taskEngine), deleteNode(),
                                                      std::make_shared<RemoveAttachmentFromDocumentUseCase>(documentsEngine),
                                                      std::make_shared<RemoveAttachmentFromTaskUseCase>(taskEngine)});
    }
    // A non-repeating task's date-only due needs neither tracking nor a reminder.
    std::shared_ptr<AddTaskToQuillaneUseCase> toQuillane() {
        auto change = std::make_shared<ChangeTaskDueDateUseCase>(tasks, taskEngine, nullptr, std::make_shared<ChangeTaskReminderUseCase>(taskEngine));
        return std::make_shared<AddTaskToQuillaneUseCase>(change, errors);
    }
    static DraggedDocumentNode dragged(kit::Json json) { return DraggedDocumentNode::fromJson(json); }

    // One log for both engines, because a move from a list into a task's notes sends through both
    // and the order between them is part of the expectation. Box events don't reach it.
    std::vector<QString> sent;
    std::shared_ptr<RecordingDocumentsSyncEngine> documentsEngine = [this] {
        auto engine = std::make_shared<RecordingDocumentsSyncEngine>();
        engine->apply = [this](const DocumentEvent& e) -> QCoro::Task<> {
            // Only logs the event; no membership row is changed. The co_return below is what makes
            // the lambda a coroutine that yields a finished task.
            record(e.caseName(), e.id(), e.toJson());
            co_return;
        };
        return engine;
    }();
    std::shared_ptr<RecordingTaskSyncEngine> taskEngine = [this] {
        auto engine = std::make_shared<RecordingTaskSyncEngine>();
        engine->apply = [this](const TaskEvent& e) -> QCoro::Task<> {
            record(e.caseName(), e.id(), e.toJson());
            co_return;
        };
        return engine;
    }();
    std::shared_ptr<ZynDatabaseBoxesRepository> boxes = std::make_shared<ZynDatabaseBoxesRepository>(*database);
    // Works on the same repository that inInbox() reads, so a box removal shows up there. It has
    // to be declared after boxes, which its initialiser copies.
    std::shared_ptr<ApplyingBoxEngine> boxEngine = std::make_shared<ApplyingBoxEngine>(boxes);
    std::shared_ptr<RecordingErrorReportingService> errors = std::make_shared<RecordingErrorReportingService>();
};

// Each case compares the complete event list and one resulting body, so an extra, missing or
// reordered event fails as well as a wrong line.
TEST_F(DragAndDrop, TasksIntoDocumentsEventThenLine) {
    struct Case {
        const char* name;
        // Runs the drop to its end while its use case lives.
        std::function<void()> drop;
        std::vector<QString> events;
        // The one document whose body is compared afterwards: the target in most cases, the source
        // where the old line's removal is the point.
        D changed;
        kit::Delta body;
    };
    // Order differs by kind of move: between documents the target is joined before the source is
    // left, while from a built-in list the other lists are left first. In the last case t's only
    // list is the target itself, so there is nothing to leave and nothing to add. Index 1 in P,
    // which has one paragraph, puts the line after it.
    const std::vector<Case> cases = {
        {"into a list, without an index: last", [&] { await(AddTaskToDocumentUseCase(steps()).call(D::document("B"), "t")); },
         {"taskAdded B t"}, D::document("B"), bodyOf({N::paragraph("pB", "Errands"), newLine()})},
        {"into a task's notes at an index", [&] { await(AddTaskToDocumentUseCase(steps()).call(D::task("P"), "t", 0)); },
         {"subtaskAdded P t"}, D::task("P"), bodyOf({newLine(), N::paragraph("pP", "Steps")})},
        {"into a list that holds it already: nothing", [&] { await(AddTaskToDocumentUseCase(steps()).call(D::document("A"), "t", 0)); }, {},
         D::document("A"), bodyA()},
        {"between lists: into the target, then out of the source with its line",
         [&] { await(betweenDocuments().call(D::document("A"), D::document("B"), "t", 0)); }, {"taskAdded B t", "taskRemoved A t"},
         D::document("A"), bodyOf({N::attachment("att", "na"), N::paragraph("pA", "Notes")})},
        {"out of a list into a task's notes", [&] { await(betweenDocuments().call(D::document("A"), D::task("P"), "t", 1)); },
         {"subtaskAdded P t", "taskRemoved A t"}, D::task("P"), bodyOf({N::paragraph("pP", "Steps"), newLine()})},
        {"between one list and itself: nothing", [&] { await(betweenDocuments().call(D::document("A"), D::document("A"), "t", 2)); }, {},
         D::document("A"), bodyA()},
        {"from a built-in list: out of every other list, into the target last",
         [&] { await(MoveTaskFromQuillaneToDocumentUseCase(steps(), documents, removeTask()).call("t", QuillaneType::allTasks, D::document("B"))); },
         {"taskRemoved A t", "taskAdded B t"}, D::document("B"), bodyOf({N::paragraph("pB", "Errands"), newLine()})},
        {"from a built-in list into a list that holds it: it only leaves the others",
         [&] { await(MoveTaskFromQuillaneToDocumentUseCase(steps(), documents, removeTask()).call("t", QuillaneType::today, D::document("A"))); },
         {}, D::document("A"), bodyA()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Bodies really are patched by a drop, so each case starts from fresh ones. Links need no
        // reset because the recorded events don't touch them.
        store(D::document("A"), bodyA());
        store(D::document("B"), bodyB());
        store(D::task("P"), bodyP());
        // Cleared after the bodies are stored and right before the drop, so the log holds this
        // case's events alone.
        sent.clear();
        c.drop();
        pump();
        EXPECT_EQ(events(), c.events);
        EXPECT_EQ(body(c.changed), c.body);
    }
    // Warnings are not cleared between cases, so this covers all of them, including the drops that
    // do nothing.
    EXPECT_TRUE(errors->warnings.empty());
}

// A drop on a list that already holds the task adds no event and no line, yet it must still take
// the task out of the box.
TEST_F(DragAndDrop, OutOfABoxTheTaskLeavesTheBoxAlsoWhenTheTargetHeldIt) {
    await(MoveTaskFromBoxToDocumentUseCase(steps(), removeFromBox()).call(BoxIdentifier::inbox, D::document("A"), "t"));
    pump();
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(body(D::document("A")), bodyA());
    EXPECT_FALSE(inInbox("t"));

    // The first drop emptied the inbox of t, so it is put back; otherwise the last check would
    // pass without the second drop removing anything.
    await(boxes->setTasksInBox(BoxIdentifier::inbox, {{"t", "explicit_user_action", 0}}));
    await(MoveTaskFromBoxToDocumentUseCase(steps(), removeFromBox()).call(BoxIdentifier::inbox, D::document("B"), "t"));
    pump();
    // Only the addition is expected: leaving the box is seen in the table, and A keeps the task
    // because a box move concerns no other list.
    EXPECT_EQ(events(), std::vector<QString>{"taskAdded B t"});
    EXPECT_EQ(body(D::document("B")), bodyOf({N::paragraph("pB", "Errands"), newLine()}));
    EXPECT_FALSE(inInbox("t"));
}

// Beyond the unknown task "ghost", the last two cases use the stored t with a built-in list that
// takes no tasks. Both kinds end in a warning instead of an exception.
TEST_F(DragAndDrop, ATaskNotStoredHereIsOnlyAWarning) {
    struct Case {
        // Runs the drop to its end while its use case lives.
        std::function<void()> drop;
        QString message;
        QStringList fingerprint;
    };
    // Shared by two cases: a plain add to a document reports a missing task with the same text and
    // fingerprint as a move from a built-in list.
    const QString fromQuillane =
        "When moving a Task from a Quillane to a Delta Document, expected to have that task in local persistence.";
    // The last two differ in fingerprint: the box move reports under its own name, and since
    // exactly one warning is expected, the use case it wraps must not report a second.
    const std::vector<Case> cases = {
        {[&] { await(AddTaskToDocumentUseCase(steps()).call(D::document("B"), "ghost")); }, fromQuillane,
         {"task", "move from quillane to document", "missing"}},
        {[&] { await(MoveTaskFromQuillaneToDocumentUseCase(steps(), documents, removeTask()).call("ghost", QuillaneType::allTasks, D::document("B"))); },
         fromQuillane, {"task", "move from quillane to document", "missing"}},
        {[&] { await(MoveTaskFromBoxToDocumentUseCase(steps(), removeFromBox()).call(BoxIdentifier::inbox, D::document("B"), "ghost")); },
         "When moving a Task from a Box to a Delta Document, expected to have that task in local persistence.",
         {"task", "move from box to document", "missing"}},
        {[&] { await(betweenDocuments().call(D::document("A"), D::document("B"), "ghost")); },
         "When moving a Task from one Delta Document to another, expected to have that task in local persistence.",
         {"task", "move between documents", "missing"}},
        {[&] { await(toQuillane()->call(QuillaneType::allTasks, "t")); }, "Target quillane does not accept new tasks: 'allTasks'",
         {"task", "add to quillane", "unsupported"}},
        {[&] { await(MoveTaskFromBoxToQuillaneUseCase(toQuillane(), removeFromBox(), errors).call(BoxIdentifier::inbox, QuillaneType::sent, "t")); },
         "Target quillane does not accept new tasks: 'sent'", {"task", "move from box to quillane", "unsupported"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // Without this the exact comparison below would also see the warnings of earlier cases.
        errors->warnings.clear();
        c.drop();
        pump();
        EXPECT_EQ(errors->warnings, (std::vector<std::pair<QString, QStringList>>{{c.message, c.fingerprint}}));
        // The log is never cleared in this loop and the bodies are never restored, which works
        // because no case may change anything.
        EXPECT_TRUE(sent.empty());
        EXPECT_EQ(body(D::document("B")), bodyB());
        // Matters most for the box moves: the box may be left only once the target has accepted
        // the task.
        EXPECT_TRUE(inInbox("t")) << "the task stays in its box";
    }
}

TEST_F(DragAndDrop, TodayDatesTheTaskAndTheBoxLetsItGo) {
    await(MoveTaskFromBoxToQuillaneUseCase(toQuillane(), removeFromBox(), errors).call(BoxIdentifier::inbox, QuillaneType::today, "t"));
    // Stops the test on a wrong count, so that the access to element 0 below is valid.
    ASSERT_EQ(taskEngine->sent.size(), 1u);
    // Gives null when the event is another case, hence the assertion before the pointer is used.
    // It points into the recorded event.
    const auto* due = taskEngine->sent[0].event.as<TaskEvent::DueDateChanged>();
    ASSERT_TRUE(due);
    // A date without a time of day, which is the kind of due that toQuillane() is set up for.
    EXPECT_EQ(due->due, TaskDue::date(zyn::LocalDate::today()));
    EXPECT_EQ(due->repetition, std::nullopt);
    EXPECT_FALSE(inInbox("t"));
}

TEST_F(DragAndDrop, AnAttachmentMovesOnceTheServerTookItWithANewLine) {
    // The uuid names the line in A to delete, and attachment_id the attachment whose membership
    // moves.
    const auto node = dragged({{"uuid", "na"}, {"type", "attachment"}, {"data", {{"attachment_id", "att"}}}});
    await(attachmentMove().call(node, D::document("A"), D::task("P"), 0));
    pump();
    // The addition comes from the task engine and the removal from the list engine; the shared log
    // shows that the attachment joins P before it leaves A.
    EXPECT_EQ(events(), (std::vector<QString>{"attachmentAdded P att", "attachmentRemoved A att"}));
    // This is the engine's own list, not the fixture's log of the same name; it also keeps how the
    // event was sent.
    ASSERT_EQ(taskEngine->sent.size(), 1u);
    EXPECT_TRUE(taskEngine->sent[0].synchronous);
    // The moved line carries the new id at index 0, ahead of "pP", while the remaining lines of A
    // keep theirs.
    EXPECT_EQ(body(D::task("P")), bodyOf({N::attachment("att", "new-att-line"), N::paragraph("pP", "Steps")}));
    EXPECT_EQ(body(D::document("A")), bodyOf({N::task("n1", "t", "Call Ann"), N::paragraph("pA", "Notes")}));

    // A refused synchronous send: nothing changes.
    store(D::document("A"), bodyA());
    // Drops the two events of the first move, so the emptiness check below speaks for the refused
    // one alone.
    sent.clear();
    // The target is now list B, so the addition goes through the list engine, where this failure
    // is raised. With P as the target it would go through the task engine.
    documentsEngine->failure = std::make_exception_ptr(kit::StateError("refused"));
    EXPECT_THROW(await(attachmentMove().call(node, D::document("A"), D::document("B"))), kit::StateError);
    pump();
    EXPECT_TRUE(sent.empty());
    // The line must still be in A: deleting it before the addition succeeded would lose the
    // attachment from both bodies.
    EXPECT_EQ(body(D::document("A")), bodyA());
    EXPECT_EQ(body(D::document("B")), bodyB());
}

TEST_F(DragAndDrop, PlainBlocksMoveWithTheirIdAndTaskOrAttachmentNodesAreRefused) {
    // Built without any membership use case, since a plain block belongs to its body only; that is
    // why no event is expected.
    const MoveNodeBetweenDocumentsUseCase move(std::make_shared<AddNodeToDocumentUseCase>(realtime), deleteNode());
    await(move.call(dragged({{"uuid", "pA"}, {"type", "paragraph"}, {"data", {{"text", "Notes"}}}}), D::document("A"), D::document("B"), 0));
    pump();
    // The block keeps its id "pA", unlike moved task and attachment lines, which get new ones.
    EXPECT_EQ(body(D::document("B")), bodyOf({N::paragraph("pA", "Notes"), N::paragraph("pB", "Errands")}));
    EXPECT_EQ(body(D::document("A")), bodyOf({N::task("n1", "t", "Call Ann"), N::attachment("att", "na")}));
    EXPECT_TRUE(sent.empty());

    // The drag object is complete enough to build a line from, but A has no node "gone", so B must
    // stay as the first move left it.
    await(move.call(dragged({{"uuid", "gone"}, {"type", "paragraph"}, {"data", {{"text", "x"}}}}), D::document("A"), D::document("B")));
    pump();
    EXPECT_EQ(body(D::document("B")), bodyOf({N::paragraph("pA", "Notes"), N::paragraph("pB", "Errands")})) << "a node no longer there adds nothing";

    struct Refused {
        kit::Json node;
        QString message;
    };
    // Each node has the data key its type requires, so it parses and the refusal comes from the
    // move itself rather than from reading the JSON.
    const std::vector<Refused> refused = {
        {{{"uuid", "n1"}, {"type", "task"}, {"data", {{"task_uuid", "t"}}}}, "Instead use MoveTaskBetweenDocumentsUseCase"},
        {{{"uuid", "na"}, {"type", "attachment"}, {"data", {{"attachment_id", "att"}}}}, "Instead use MoveAttachmentBetweenDocumentsUseCase"},
    };
    for (const auto& r : refused) {
        try {
            // Source and target are the same on purpose: the type must be checked before any
            // shortcut for a move that changes nothing.
            await(move.call(dragged(r.node), D::document("A"), D::document("A")));
            // Reached only when nothing was thrown. It marks the test failed but lets the other
            // node be tried.
            ADD_FAILURE() << "not refused";
        } catch (const kit::UnsupportedError& error) {
            EXPECT_EQ(error.message(), r.message) << "refused even when source and target are one";
        }
    }
    // A still lacks "pA" from the first move; the task and attachment lines are there, so neither
    // refusal deleted anything.
    EXPECT_EQ(body(D::document("A")), bodyOf({N::task("n1", "t", "Call Ann"), N::attachment("att", "na")}));
}

}  // namespace
}  // namespace quillane::testing
