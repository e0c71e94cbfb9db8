// Moving sublists and converting tasks into sublists and back: real rows and links on a real
// database file, the real rich-text engine over it, events to recording sync engines.
#include "ui/quillane/business_logic/app_services/marketing_service.h"
#include "ui/quillane/business_logic/document/use_cases/sublist_use_cases.h"

#include "kit/async/exception.h"
#include "ui/quillane/business_logic/account/zyn_account_repository.h"
#include "ui/quillane/business_logic/app_services/marketing_use_cases.h"
#include "ui/quillane/business_logic/document/testing/recording_documents_sync_engine.h"
#include "ui/quillane/business_logic/document/use_cases/document_content_use_cases.h"
#include "ui/quillane/business_logic/document/use_cases/document_lifecycle_use_cases.h"
#include "ui/quillane/business_logic/document/use_cases/tests/list_bodies_fixture.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/quillane/business_logic/tasks/testing/recording_task_sync_engine.h"
#include "ui/quillane/business_logic/tasks/use_cases/add_attachment_to_task_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/change_task_seen_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/get_task_parents_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/remove_attachment_from_task_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/remove_subtask_from_task_use_case.h"

namespace quillane::testing {
namespace {

using E = DocumentEvent;
using N = DeltaDocumentNode;
using A = AddSublistAnchor;

// Moves sublists between lists and converts tasks into sublists and back, then checks the two
// things such a change touches: the lines in the rich-text bodies and the events for the
// relations. Rows and links in the database say who holds what, the use cases read them, edit
// bodies through the realtime engine and hand events to the recording engines. Those engines leave
// the link rows as they are, so a test sets up links itself and reads the outcome from the logs.
// Bodies are read after pumping, once the edit has gone through.
DocumentIdentifier list(const QString& id) { return DocumentIdentifier::document(id); }

class Sublists : public ListBodiesFixture {
protected:
    // New sublists take their owner from the account, so the id must be set before a conversion
    // creates one.
    Sublists() { account->setAccountId("me"); }

    // "<case> <list> <item>" of every queued list event, in order.
    std::vector<QString> listEvents() const {
        // Events name their item under different keys, so the one present is picked. An event with
        // no item, such as "created S", would end in a space, which trimmed() removes. Synchronous
        // events are not in this list.
        std::vector<QString> out;
        for (const auto& e : documentsEngine->queued) {
            const kit::Json json = e.toJson();
            QString item;
            for (const char* key : {"sublistId", "taskId", "attachmentId"}) {
                if (json.contains(key)) item = QString::fromStdString(json[key].get<std::string>());
            }
            out.push_back((e.caseName() + " " + e.id() + " " + item).trimmed());
        }
        return out;
    }
    std::vector<QString> taskEvents() const {
        // Unlike the list engine, the task engine keeps both ways of sending in one log, so the
        // prefix "sync " marks those that waited for the server, as in "sync attachmentAdded t b".
        std::vector<QString> out;
        for (const auto& sent : taskEngine->sent) {
            const kit::Json json = sent.event.toJson();
            QString item;
            for (const char* key : {"subtaskId", "attachmentId"}) {
                if (json.contains(key)) item = QString::fromStdString(json[key].get<std::string>());
            }
            out.push_back((QString(sent.synchronous ? "sync " : "") + sent.event.caseName() + " " + sent.event.id() + " " + item).trimmed());
        }
        return out;
    }

    // Filled by position, so the order must match the struct's fields. Both conversions get the
    // same engines as the use cases beside them, which puts their events into the same logs in the
    // order they were made.
    ConversionSources sources() { return {repository, documents, tasks, documentsEngine, realtime, taskEngine}; }
    MoveSublistUseCase move() {
        // A fixed generator makes the id of a newly made line predictable. A line that shows
        // "fresh" was created by the move, while one that shows "nS" was carried over.
        auto node = std::make_shared<MoveSublistNodeUseCase>(repository, realtime, IdGenerator([] { return QStringLiteral("fresh"); }));
        return MoveSublistUseCase(documents, std::make_shared<AddSublistToDocumentUseCase>(documentsEngine),
                                  std::make_shared<RemoveSublistFromDocumentUseCase>(documentsEngine), node);
    }
    ConvertTaskToSublistUseCase toSublist() {
        auto create = std::make_shared<CreateNewDocumentUseCase>(IdGenerator(), documentsEngine, realtime, account,
                                                                 std::make_shared<TrackMarketingListCreatedEventsUseCase>(
                                                                     documents, std::make_shared<NoopMarketingService>(), account));
        return ConvertTaskToSublistUseCase({.sources = sources(),
                                            .addAttachment = std::make_shared<AddAttachmentToDocumentUseCase>(documentsEngine),
                                            .addSublist = std::make_shared<AddSublistToDocumentUseCase>(documentsEngine),
                                            .addTaskIds = std::make_shared<AddTaskIdsToDocumentUseCase>(documentsEngine),
                                            .createDocument = create,
                                            .getTaskParents = std::make_shared<GetTaskParentsUseCase>(tasks, documents),
                                            .removeAttachment = std::make_shared<RemoveAttachmentFromDocumentUseCase>(documentsEngine),
                                            .removeSubtask = std::make_shared<RemoveSubtaskFromTaskUseCase>(taskEngine),
                                            .removeTask = std::make_shared<RemoveTaskFromDocumentUseCase>(documentsEngine)});
    }
    // Takes no use case for creating a task, in contrast to the other direction, which is given
    // one for creating a list. The task's row is expected to be there and is brought back with an
    // undeleted event.
    ConvertSublistToTaskUseCase toTask() {
        return ConvertSublistToTaskUseCase({.sources = sources(),
                                            .addAttachment = std::make_shared<AddAttachmentToTaskUseCase>(taskEngine),
                                            .addSubtaskIds = std::make_shared<AddSubtaskIdsToTaskUseCase>(taskEngine),
                                            .addTaskIds = std::make_shared<AddTaskIdsToDocumentUseCase>(documentsEngine),
                                            .removeAttachment = std::make_shared<RemoveAttachmentFromTaskUseCase>(taskEngine),
                                            .removeSubtask = std::make_shared<RemoveSubtaskFromTaskUseCase>(taskEngine)});
    }

    std::shared_ptr<RecordingDocumentsSyncEngine> documentsEngine = std::make_shared<RecordingDocumentsSyncEngine>();
    std::shared_ptr<RecordingTaskSyncEngine> taskEngine = std::make_shared<RecordingTaskSyncEngine>();
    std::shared_ptr<ZynAccountRepository> account = std::make_shared<ZynAccountRepository>(
        AccountSharedPreferences(std::make_shared<StreamingPreferences>(std::make_shared<MemoryPreferencesStore>())));
};

// A holds S and T (lines nS, nT around a paragraph); B holds C; L is a top-level list.
class SublistMoves : public Sublists {
protected:
    // Links and bodies are set up separately and must agree: the links decide which list a sublist
    // is moved out of, the bodies hold the lines that move. L gets no link, which is what makes it
    // top-level.
    SublistMoves() {
        for (const char* id : {"A", "B", "C", "S", "T", "L"}) storeList(id);
        link("documents_sublists", "sublist_id", "A", "S");
        link("documents_sublists", "sublist_id", "A", "T");
        link("documents_sublists", "sublist_id", "B", "C");
        store(list("A"), bodyA());
        store(list("B"), bodyOf({N::sublist("nC", "C"), N::paragraph("pB", "End")}));
    }
    static kit::Delta bodyA() { return bodyOf({N::sublist("nS", "S"), N::paragraph("pA", "Intro"), N::sublist("nT", "T")}); }
};

TEST_F(SublistMoves, LinesAndEventsOfEachKindOfMove) {
    // An empty b means that the body of B is not compared. An empty events list, by contrast, is
    // checked and demands that nothing was queued.
    struct Case {
        const char* name;
        QString sublist;
        std::optional<QString> target;
        std::optional<A> anchor;
        kit::Delta a;
        kit::Delta b;
        std::vector<QString> events;
    };
    // Moving within a list reorders lines and sends no event, since the relation stays the same.
    // For the index cases, B has two lines, so index 1 puts L between nC and pB; A has three, so
    // index 99 lies past the end and L becomes the fourth.
    const std::vector<Case> cases = {
        {"to another list, below its sublist, keeping the node id", "S", "B", A::belowSublist("C"),
         bodyOf({N::paragraph("pA", "Intro"), N::sublist("nT", "T")}),
         bodyOf({N::sublist("nC", "C"), N::sublist("nS", "S"), N::paragraph("pB", "End")}),
         {"sublistAdded B S", "sublistRemoved A S"}},
        {"within its list, below another sublist", "S", "A", A::belowSublist("T"),
         bodyOf({N::paragraph("pA", "Intro"), N::sublist("nT", "T"), N::sublist("nS", "S")}), {}, {}},
        {"within its list, above another sublist", "T", "A", A::aboveSublist("S"),
         bodyOf({N::sublist("nT", "T"), N::sublist("nS", "S"), N::paragraph("pA", "Intro")}), {}, {}},
        {"to the top level", "S", std::nullopt, std::nullopt, bodyOf({N::paragraph("pA", "Intro"), N::sublist("nT", "T")}), {},
         {"sublistRemoved A S"}},
        {"a top-level list into a list without an anchor goes first with a new line", "L", "A", std::nullopt,
         bodyOf({N::sublist("fresh", "L"), N::sublist("nS", "S"), N::paragraph("pA", "Intro"), N::sublist("nT", "T")}), {},
         {"sublistAdded A L"}},
        {"an index beyond the body appends", "L", "A", A::atDocumentIndex(99),
         bodyOf({N::sublist("nS", "S"), N::paragraph("pA", "Intro"), N::sublist("nT", "T"), N::sublist("fresh", "L")}), {},
         {"sublistAdded A L"}},
        {"an index inside the body is that place", "L", "B", A::atDocumentIndex(1), bodyA(),
         bodyOf({N::sublist("nC", "C"), N::sublist("fresh", "L"), N::paragraph("pB", "End")}), {"sublistAdded B L"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts both bodies back and empties the logs, so the cases do not build on each other. The
        // links need no reset: after the first case has moved S to B, later cases still find it
        // under A, because the recorded events change no rows.
        store(list("A"), bodyA());
        store(list("B"), bodyOf({N::sublist("nC", "C"), N::paragraph("pB", "End")}));
        documentsEngine->queued.clear();
        documentsEngine->queuedUlids.clear();
        await(move().call(c.sublist, c.target, c.anchor));
        pump();
        EXPECT_EQ(body(list("A")), c.a);
        // Where B is not part of the move the case leaves b empty, and comparing would fail
        // against the two lines B still has.
        if (!c.b.isEmpty()) {
            EXPECT_EQ(body(list("B")), c.b);
        }
        EXPECT_EQ(listEvents(), c.events);
    }
}

TEST_F(SublistMoves, BetweenListsTheAddedEventNamesTheRemovedEventsUlid) {
    await(move().call("S", "B", A::belowSublist("C")));
    // The two logs run in parallel: entry n of queuedUlids belongs to event n of queued. The
    // addition comes first, so that it can name the removal that follows it.
    ASSERT_EQ(documentsEngine->queued.size(), 2u);
    const auto* added = documentsEngine->queued[0].as<E::SublistAdded>();
    const auto* removed = documentsEngine->queued[1].as<E::SublistRemoved>();
    ASSERT_TRUE(added && removed);
    ASSERT_TRUE(added->followedBy.has_value());
    EXPECT_EQ(added->followedBy, documentsEngine->queuedUlids[1]) << "the removal goes under the ULID the addition names";
    // A ULID is 26 characters in its text form, so this rules out an empty or shortened id that
    // would still match on both sides.
    EXPECT_EQ(added->followedBy->size(), 26);
    EXPECT_TRUE(removed->removeRelationLocally);
    // The ULID is chosen in advance for the removal alone; the addition is queued without one.
    EXPECT_EQ(documentsEngine->queuedUlids[0], std::nullopt);

    // Both logs are emptied together, otherwise their entries would no longer line up.
    documentsEngine->queued.clear();
    documentsEngine->queuedUlids.clear();
    await(move().call("T", std::nullopt));
    EXPECT_EQ(documentsEngine->queuedUlids, std::vector<std::optional<QString>>{std::nullopt}) << "to the top level: no ULID of ours";
    await(move().call("L", "A"));
    // The log still holds the removal of T, hence back(). With no list to leave there is no second
    // event for the addition to name.
    EXPECT_EQ(documentsEngine->queued.back().as<E::SublistAdded>()->followedBy, std::nullopt) << "from the top level: no followedBy";
}

TEST_F(SublistMoves, AnAnchorWhoseLineIsMissingFailsAndChangesNothing) {
    struct Case {
        const char* name;
        QString sublist;
        QString target;
        A anchor;
        QString message;
    };
    // In the first case S does stand in A, yet it cannot be its own anchor: the place is looked up
    // among the lines left without it. In the second, T is a line of A, not of the target B.
    const std::vector<Case> cases = {
        {"within a list, anchored at the moved sublist itself", "S", "A", A::aboveSublist("S"), "Sublist with ID S not found in document."},
        {"into another list, anchored at a sublist it does not show", "S", "B", A::belowSublist("T"),
         "Sublist with ID T not found in document."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            await(move().call(c.sublist, c.target, c.anchor));
            // Reached when the move returns normally. An exception of another type is not caught
            // below and fails the test too.
            ADD_FAILURE() << "no failure";
        } catch (const kit::StateError& error) {
            EXPECT_EQ(error.message(), c.message);
        }
        pump();
        // The expected bodies are those from the constructor. This also lets the second case start
        // without a reset, as the first has left nothing behind.
        EXPECT_EQ(body(list("A")), bodyA());
        EXPECT_EQ(body(list("B")), bodyOf({N::sublist("nC", "C"), N::paragraph("pB", "End")}));
        EXPECT_TRUE(documentsEngine->queued.empty()) << "no event before the line moved";
    }
}

TEST_F(SublistMoves, WithinAListTheLineMustBeThere) {
    // The link row still says that A holds S, but the body no longer shows it. Index 0 is a valid
    // place, so the failure can come from the missing line alone: a move within a list does not
    // make up a new one.
    store(list("A"), bodyOf({N::paragraph("pA", "Intro")}));
    EXPECT_THROW(await(move().call("S", "A", A::atDocumentIndex(0))), kit::StateError);
    pump();
    EXPECT_EQ(body(list("A")), bodyOf({N::paragraph("pA", "Intro")}));
}

// Task t sits in lists D and E and is a subtask of task P; its subtasks are x and y, its
// attachment a, its notes a paragraph. D's editor has made t's line a sublist line already.
class TaskSublistConversions : public Sublists {
protected:
    // z and b are stored but linked to nothing; later tests give them to the sublist so that it
    // differs from the task. The title is set apart from the id to show which of the two a new
    // list takes over.
    TaskSublistConversions() {
        for (const char* id : {"D", "E"}) storeList(id);
        for (const char* id : {"t", "P", "x", "y", "z"}) storeTask(id);
        database->sql().execute(QStringLiteral("UPDATE tasks SET title = 'Plan the trip' WHERE id = 't'"));
        storeAttachment("a");
        storeAttachment("b");
        link("documents_tasks", "task_id", "D", "t");
        link("documents_tasks", "task_id", "E", "t");
        link("tasks_subtasks", "subtask_id", "P", "t");
        link("tasks_subtasks", "subtask_id", "t", "x");
        link("tasks_subtasks", "subtask_id", "t", "y");
        link("tasks_attachments", "attachment_id", "t", "a");
        store(DocumentIdentifier::task("t"), notes());
        store(list("D"), bodyOf({N::sublist("n1", "S")}));
        store(list("E"), bodyOf({N::paragraph("e", "Before"), N::task("n2", "t", "Plan the trip")}));
        store(DocumentIdentifier::task("P"), bodyOf({N::task("n3", "t", "Plan the trip")}));
    }
    // Shows x but not y, though both are subtasks. That y is still added to the new list shows
    // that subtasks are taken from the links and not from the lines of the notes.
    static kit::Delta notes() { return bodyOf({N::paragraph("q", "Bring maps"), N::task("n4", "x", "x")}); }
};

TEST_F(TaskSublistConversions, ATaskBecomesANewSublistWithItsContentAndLeavesItsOtherParents) {
    await(toSublist().call("D", "t", "S", "editor"));
    pump();
    pump();
    // The list is created before anything is put into it or it is put into D, and E loses the task
    // last. D also holds t but gets no taskRemoved event.
    EXPECT_EQ(listEvents(), (std::vector<QString>{"created S", "taskAdded S x", "taskAdded S y", "sublistAdded D S", "taskRemoved E t"}));
    const auto* created = documentsEngine->queued[0].as<E::Created>();
    ASSERT_TRUE(created);
    EXPECT_EQ(created->title, "Plan the trip");
    EXPECT_EQ(created->documentOwner, DocumentOwner::effective(Owner{"me", OwnerType::account}));
    EXPECT_EQ(created->emoji, std::nullopt);
    // Attachments go the synchronous way, which is why this one is absent from the queued events
    // above.
    ASSERT_EQ(documentsEngine->synchronous.size(), 1u) << "the attachment needs the server's yes";
    EXPECT_EQ(documentsEngine->synchronous[0], E::attachmentAdded({.id = "S", .attachmentId = "a"}));
    EXPECT_EQ(taskEvents(), (std::vector<QString>{"deleted t", "subtaskRemoved P t"}));
    // The deletion is the first task event, ahead of the removal from P. Its cascade leaves out
    // the former parents, whose lines and relations the conversion handles by itself.
    const auto* deleted = taskEngine->sent[0].event.as<TaskEvent::Deleted>();
    ASSERT_TRUE(deleted);
    EXPECT_EQ(deleted->origin, "editor");
    ASSERT_TRUE(deleted->cascade);
    EXPECT_EQ(deleted->cascade->excludedUuids, (QStringList{"P", "D", "E"})) << "parent tasks first, then lists";
    EXPECT_EQ(body(list("S")), notes()) << "the sublist's body is a copy of the notes";
    EXPECT_EQ(body(list("E")), bodyOf({N::paragraph("e", "Before")}));
    // The line of t was all that P's body held, so nothing remains, while E keeps its paragraph.
    EXPECT_EQ(body(DocumentIdentifier::task("P")), kit::Delta());
    EXPECT_EQ(body(list("D")), bodyOf({N::sublist("n1", "S")})) << "the editor's own body is left to it";
}

TEST_F(TaskSublistConversions, AnExistingSublistIsRevivedAndGetsExactlyTheTasksSubtasks) {
    storeList("S");
    // Marks the row as deleted, so the conversion finds an S to bring back instead of creating
    // one.
    database->sql().execute(QStringLiteral("UPDATE documents SET deleted_at = '2025-01-01T00:00:00.000Z' WHERE id = 'S'"));
    // S holds x and z, the task has x and y. The shared x is left alone, z is removed and y added;
    // the attachment b, which the task lacks, goes as well.
    link("documents_tasks", "task_id", "S", "x");
    link("documents_tasks", "task_id", "S", "z");
    link("documents_attachments", "attachment_id", "S", "b");
    // With this link D already counts as the parent of S, so no sublistAdded event is due.
    link("documents_sublists", "sublist_id", "D", "S");
    await(toSublist().call("D", "t", "S", "undo/redo side effect: convert task to sublist"));
    pump();
    EXPECT_EQ(listEvents(), (std::vector<QString>{"undeleted S", "taskRemoved S z", "taskAdded S y", "attachmentRemoved S b", "taskRemoved E t"}))
        << "nothing created; a sublist that has its parent is not added again";
    // The origin passed to the call arrives in the event unchanged.
    EXPECT_EQ(documentsEngine->queued[0], E::undeleted({.id = "S", .origin = "undo/redo side effect: convert task to sublist"}));
}

TEST_F(TaskSublistConversions, ASublistBecomesATaskAgainAndOnlyTheSublistListGoes) {
    // The mirror of the test above: S holds x, z and b, the task x, y and a. The task must end up
    // with what the list has, so y and a go, z and b come, and x causes no event.
    storeList("S");
    link("documents_tasks", "task_id", "S", "x");
    link("documents_tasks", "task_id", "S", "z");
    link("documents_attachments", "attachment_id", "S", "b");
    const kit::Delta sublistBody = bodyOf({N::paragraph("r", "Edited as a list")});
    store(list("S"), sublistBody);
    // The constructor linked t to D. Without that row D has lost the task, and the conversion has
    // to add it again.
    database->sql().execute(QStringLiteral("DELETE FROM documents_tasks WHERE document_id = 'D' AND task_id = 't'"));
    await(toTask().call("D", "t", "S", "editor"));
    pump();
    EXPECT_EQ(taskEvents(), (std::vector<QString>{"undeleted t", "subtaskRemoved t y", "subtaskAdded t z", "attachmentRemoved t a",
                                                  "sync attachmentAdded t b"}));
    // Second in the log, after the undeleted event. The flag is false here, whereas the removal in
    // a move between lists carries true.
    const auto* removed = taskEngine->sent[1].event.as<TaskEvent::SubtaskRemoved>();
    ASSERT_TRUE(removed);
    EXPECT_FALSE(removed->removeRelationLocally);
    EXPECT_EQ(listEvents(), (std::vector<QString>{"taskAdded D t", "deleted S"}));
    EXPECT_EQ(documentsEngine->queued.back(), E::deleted({.id = "S", .origin = "editor"})) << "no instant of its own";
    // The task had notes of its own from the constructor; they are replaced by the text of the
    // list, not joined with it.
    EXPECT_EQ(body(DocumentIdentifier::task("t")), sublistBody);

    // Empties the list log and restores the link, since the taskAdded event recorded above has not
    // written a row. The same call then finds t in D and is left with deleting S.
    documentsEngine->queued.clear();
    link("documents_tasks", "task_id", "D", "t");
    await(toTask().call("D", "t", "S", "editor"));
    EXPECT_EQ(listEvents(), (std::vector<QString>{"deleted S"})) << "a list already holding the task gets nothing";
}

}  // namespace
}  // namespace quillane::testing
