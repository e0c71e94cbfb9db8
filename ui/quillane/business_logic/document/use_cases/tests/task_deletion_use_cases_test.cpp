// Deleting tasks with their live subtasks at one instant and restoring exactly those: real rows,
// links and bodies on a real database file, the real rich-text engine, recording sync engines.
#include "ui/quillane/business_logic/document/use_cases/task_deletion_use_cases.h"

#include "ui/quillane/business_logic/document/testing/recording_documents_sync_engine.h"
#include "ui/quillane/business_logic/document/use_cases/document_content_use_cases.h"
#include "ui/quillane/business_logic/document/use_cases/tests/list_bodies_fixture.h"
#include "ui/quillane/business_logic/tasks/testing/recording_task_sync_engine.h"
#include "ui/zyn_utils/whole_milliseconds.h"
#include "ui/quillane/business_logic/tasks/use_cases/get_task_parents_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/get_tasks_dependencies_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/remove_subtask_from_task_use_case.h"

namespace quillane::testing {
namespace {

using N = DeltaDocumentNode;
const DocumentIdentifier kListL = DocumentIdentifier::document("L");
const DocumentIdentifier kNotesOfQ = DocumentIdentifier::task("Q");

// Task P sits in list L and in the notes of task Q; below it hang live C and, below C, live G,
// and D, deleted on its own before.
class TaskDeletion : public ListBodiesFixture {
protected:
    TaskDeletion() {
        for (const char* id : {"P", "Q", "C", "G", "D"}) storeTask(id);
        database->sql().execute(QStringLiteral("UPDATE tasks SET deleted_at = ?1 WHERE id = 'D'"), {converters::dateTimeToSql(kEarlier)});
        Document list;
        list.id = QStringLiteral("L");
        list.title = list.id;
        list.authorId = list.ownerId = QStringLiteral("me");
        database->insert(Companion::of(QStringLiteral("documents"), list.toColumns()));
        database->sql().execute(QStringLiteral("INSERT INTO documents_tasks (document_id, task_id) VALUES ('L', 'P')"));
        const DateTime linked(zyn::UtcDateTime(2025, 1, 1));
        await(tasks->addSubtask("Q", "P", std::nullopt, linked));
        await(tasks->addSubtask("P", "C", std::nullopt, linked));
        await(tasks->addSubtask("C", "G", std::nullopt, linked));
        await(tasks->addSubtask("P", "D", std::nullopt, linked));
        store(kListL, withLine());
        store(kNotesOfQ, withLine());
    }
    static kit::Delta withLine() { return bodyOf({N::paragraph("p", "Intro"), N::task("n", "P", "P")}); }
    static kit::Delta withoutLine() { return bodyOf({N::paragraph("p", "Intro")}); }
    void storeTask(const QString& id) {
        Task task;
        task.id = task.title = id;
        task.authorId = task.ownerId = QStringLiteral("me");
        database->insert(Companion::of(QStringLiteral("tasks"), task.toColumns()));
    }
    std::optional<DateTime> deletedAt(const QString& id) { return await(tasks->getTaskById(id))->deletedAt; }
    std::vector<QString> taskEvents() const {
        std::vector<QString> out;
        for (const auto& sent : taskEngine->sent) out.push_back(sent.event.caseName() + " " + sent.event.id());
        return out;
    }

    DeleteTasksUseCase deletion() {
        return DeleteTasksUseCase(taskEngine, tasks, dependencies, parents, realtime,
                                  std::make_shared<RemoveTaskFromDocumentUseCase>(documentsEngine),
                                  std::make_shared<RemoveSubtaskFromTaskUseCase>(taskEngine));
    }
    UndeleteTasksUseCase restoration() { return UndeleteTasksUseCase(tasks, taskEngine, documentsEngine, dependencies, parents); }

    std::shared_ptr<RecordingTaskSyncEngine> taskEngine = std::make_shared<RecordingTaskSyncEngine>();
    std::shared_ptr<RecordingDocumentsSyncEngine> documentsEngine = std::make_shared<RecordingDocumentsSyncEngine>();
    std::shared_ptr<GetTasksDependenciesUseCase> dependencies = std::make_shared<GetTasksDependenciesUseCase>(tasks);
    std::shared_ptr<GetTaskParentsUseCase> parents = std::make_shared<GetTaskParentsUseCase>(tasks, documents);
};

TEST_F(TaskDeletion, ATaskGoesWithItsLiveSubtreeAtOneInstantAndLeavesItsParents) {
    const struct {
        const char* name;
        std::optional<DocumentIdentifier> source;
        kit::Delta listAfter;
    } cases[] = {
        {"from the list's editor: the list's line is the editor's to remove", kListL, withLine()},
        {"from elsewhere: both bodies lose the line", std::nullopt, withoutLine()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        taskEngine->sent.clear();
        documentsEngine->queued.clear();
        store(kListL, withLine());
        store(kNotesOfQ, withLine());
        await(deletion().call({"P"}, "editor", c.source, kAt));
        for (const char* id : {"P", "C", "G"}) EXPECT_EQ(deletedAt(id), kAt) << id;
        EXPECT_EQ(deletedAt("D"), kEarlier) << "deleted on its own before: keeps its instant";
        EXPECT_EQ(taskEvents(), (std::vector<QString>{"deleted G", "deleted C", "deleted P", "subtaskRemoved Q"}));
        const auto* deletedP = taskEngine->sent[2].event.as<TaskEvent::Deleted>();
        ASSERT_NE(deletedP, nullptr);
        EXPECT_EQ(deletedP->origin, QStringLiteral("editor"));
        EXPECT_EQ(deletedP->timestamp, kAt);
        ASSERT_TRUE(deletedP->cascade.has_value());
        EXPECT_EQ(deletedP->cascade->excludedUuids, (QStringList{"Q", "L"}));
        EXPECT_EQ(taskEngine->sent[3].event, TaskEvent::subtaskRemoved({.id = "Q", .subtaskId = "P", .removeRelationLocally = false}));
        EXPECT_EQ(documentsEngine->queued,
                  (std::vector<DocumentEvent>{DocumentEvent::taskRemoved({.id = "L", .taskId = "P", .removeRelationLocally = false})}));
        EXPECT_EQ(body(kNotesOfQ), withoutLine());
        EXPECT_EQ(body(kListL), c.listAfter);
        // Restoring them all again for the next case.
        await(tasks->changeTaskDeletedAt({"P", "C", "G"}, std::nullopt));
    }
}

TEST_F(TaskDeletion, WithoutLeavingParentsOnlyRowsAndDeletedEventsChangeAndAGivenSubtaskIsDeletedTwice) {
    await(deletion().call({"P", "C"}, "sidebar", std::nullopt, kAt, false));
    EXPECT_EQ(taskEvents(), (std::vector<QString>{"deleted G", "deleted C", "deleted P", "deleted C"}));
    EXPECT_TRUE(documentsEngine->queued.empty());
    EXPECT_EQ(body(kListL), withLine());
    EXPECT_EQ(body(kNotesOfQ), withLine());

    // Now leaving parents: C's parent P is deleted in the same call, so C is taken from no one.
    taskEngine->sent.clear();
    await(tasks->changeTaskDeletedAt({"P", "C", "G"}, std::nullopt));
    await(deletion().call({"P", "C"}, "sidebar", std::nullopt, kAt));
    EXPECT_EQ(taskEvents(), (std::vector<QString>{"deleted G", "deleted C", "deleted P", "subtaskRemoved Q", "deleted C"}));

    await(deletion().call({}, "sidebar"));
    EXPECT_EQ(taskEngine->sent.size(), 5u) << "no ids: nothing";
}

TEST_F(TaskDeletion, TheDefaultInstantIsNowInWholeMilliseconds) {
    const DateTime before = DateTime(zyn::nowInWholeMilliseconds());
    await(deletion().call({"G"}, "x", std::nullopt, std::nullopt, false));
    const auto at = deletedAt("G");
    ASSERT_TRUE(at.has_value());
    EXPECT_EQ(std::get<zyn::UtcDateTime>(*at).microsecondsSinceEpoch() % 1000, 0);
    EXPECT_GE(std::get<zyn::UtcDateTime>(*at).microsecondsSinceEpoch(), std::get<zyn::UtcDateTime>(before).microsecondsSinceEpoch());
}

TEST_F(TaskDeletion, RestoringBringsBackExactlyWhatWentWithTheTaskAndPutsOnlyItBack) {
    await(deletion().call({"P"}, "editor", kListL, kAt));
    taskEngine->sent.clear();
    documentsEngine->queued.clear();
    EXPECT_THROW(await(restoration().call({"nope", "P"})), kit::StateError);
    for (const char* id : {"P", "C", "G"}) EXPECT_EQ(deletedAt(id), std::nullopt) << id << " restored despite the other id failing";
    EXPECT_EQ(deletedAt("D"), kEarlier);
    EXPECT_EQ(taskEvents(), (std::vector<QString>{"undeleted G", "undeleted C", "undeleted P", "subtaskAdded Q"}));
    EXPECT_EQ(taskEngine->sent[3].event, TaskEvent::subtaskAdded({.id = "Q", .subtaskId = "P"}));
    EXPECT_EQ(documentsEngine->queued, (std::vector<DocumentEvent>{DocumentEvent::taskAdded({.id = "L", .taskId = "P"})}));

    try {
        await(restoration().call({"nope"}));
    } catch (const kit::StateError& e) {
        EXPECT_EQ(e.message(), "Attempted to undelete task with nope, but the task did not exist in the repository.");
    }

    taskEngine->sent.clear();
    documentsEngine->queued.clear();
    await(restoration().call({"C"}, false));
    EXPECT_EQ(taskEvents(), (std::vector<QString>{"undeleted G", "undeleted C"})) << "not deleted: it and its live subtree";
    EXPECT_TRUE(documentsEngine->queued.empty());
}

}  // namespace
}  // namespace quillane::testing
