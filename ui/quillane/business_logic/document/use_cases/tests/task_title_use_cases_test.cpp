// A task's new title in its row and in the lines of the lists and parent tasks' notes that hold
// it: the real rich-text engine and repositories on a real database file.
#include "ui/quillane/business_logic/document/use_cases/task_title_use_cases.h"

#include "ui/quillane/business_logic/document/use_cases/tests/list_bodies_fixture.h"
#include "ui/quillane/business_logic/document/utils/invalid_delta_document_error.h"
#include "ui/quillane/business_logic/tasks/testing/recording_task_sync_engine.h"

namespace quillane::testing {
namespace {

using kit::Delta;
using N = DeltaDocumentNode;
const DocumentIdentifier kL1 = DocumentIdentifier::document("L1");
const DocumentIdentifier kL2 = DocumentIdentifier::document("L2");
const DocumentIdentifier kL3 = DocumentIdentifier::document("L3");
const DocumentIdentifier kParentNotes = DocumentIdentifier::task("T");

class TaskTitleUseCases : public ListBodiesFixture {
protected:
    // Task t sits in L1 and L2 (whose bodies hold its line), in L3 (whose body does not) and in
    // the notes of its parent task T.
    TaskTitleUseCases() {
        storeTask("t", "Old");
        storeTask("T", "Parent");
        storeTask("gone", "Deleted", true);
        for (const char* id : {"L1", "L2", "L3"}) {
            Document list;
            list.id = QString::fromLatin1(id);
            list.title = list.id;
            list.authorId = list.ownerId = QStringLiteral("me");
            database->insert(Companion::of(QStringLiteral("documents"), list.toColumns()));
            database->sql().execute(QStringLiteral("INSERT INTO documents_tasks (document_id, task_id) VALUES (?1, 't')"), {list.id});
        }
        await(tasks->addSubtask("T", "t", std::nullopt, DateTime(zyn::UtcDateTime(2025, 3, 1))));
        for (const auto& identifier : {kL1, kL2, kParentNotes}) store(identifier, withTaskLine());
        store(kL3, bodyOf({N::paragraph("p", "Other")}));
    }
    static Delta withTaskLine() { return bodyOf({N::paragraph("p", "Intro"), N::task("n", "t", "Old")}); }
    void storeTask(const QString& id, const QString& title, bool deleted = false) {
        Task task;
        task.id = id;
        task.authorId = task.ownerId = QStringLiteral("me");
        task.title = title;
        if (deleted) task.deletedAt = zyn::UtcDateTime(2025, 3, 2);
        database->insert(Companion::of(QStringLiteral("tasks"), task.toColumns()));
    }
    std::vector<DocumentIdentifier> pushed() const {
        std::vector<DocumentIdentifier> out;
        for (const auto& job : queue->jobs) {
            EXPECT_EQ(job->push.origins, QStringList{"UpdateTaskTitleInDocumentsUseCase"});
            out.push_back(job->push.identifier);
        }
        return out;
    }

    std::shared_ptr<UpdateTaskTitleInDocumentsUseCase> inDocuments =
        std::make_shared<UpdateTaskTitleInDocumentsUseCase>(documents, tasks, realtime);
    std::shared_ptr<RecordingTaskSyncEngine> engine = std::make_shared<RecordingTaskSyncEngine>();
};

TEST_F(TaskTitleUseCases, TheTitleGoesIntoEveryHoldingDocumentButTheOneItWasTypedIn) {
    await(inDocuments->call("t", "New\ntitle", kL1));
    const Delta retitled = bodyOf({N::paragraph("p", "Intro"), N::task("n", "t", "Newtitle")});
    EXPECT_EQ(body(kL1), withTaskLine()) << "typed there: left alone";
    EXPECT_EQ(body(kL2), retitled);
    EXPECT_EQ(body(kParentNotes), retitled);
    EXPECT_EQ(body(kL3), bodyOf({N::paragraph("p", "Other")}));
    auto patched = pushed();
    std::sort(patched.begin(), patched.end(), [](const auto& a, const auto& b) { return a.topic() < b.topic(); });
    EXPECT_EQ(patched, (std::vector<DocumentIdentifier>{kL2, kParentNotes})) << "L3 has no line of the task: nothing pushed";

    await(inDocuments->call("nowhere", "X", std::nullopt));
    EXPECT_EQ(queue->jobs.size(), 2u) << "a task nothing holds patches nothing";
}

TEST_F(TaskTitleUseCases, ABrokenBodyFailsAndStaysAsItWas) {
    const Delta broken = bodyOf({N::task("n", "t", "Old"), N::paragraph("q", "Q"), N::paragraph("n", "again")});
    store(kL2, broken);
    EXPECT_THROW(await(inDocuments->call("t", "New", std::nullopt)), InvalidDeltaDocumentError);
    EXPECT_EQ(body(kL2), broken);
    EXPECT_EQ(body(kL1), bodyOf({N::paragraph("p", "Intro"), N::task("n", "t", "New")})) << "the others are patched still";
}

TEST_F(TaskTitleUseCases, ChangingATitleSendsTheEventAndRewritesTheLinesOfALiveTaskOnly) {
    ChangeTaskTitleUseCase change(tasks, engine, inDocuments);
    await(change.call("t", "Renamed", kL2));
    ASSERT_EQ(engine->sent.size(), 1u);
    EXPECT_EQ(engine->sent[0].event, TaskEvent::titleChanged({.id = "t", .title = "Renamed"}));
    EXPECT_FALSE(engine->sent[0].synchronous);
    EXPECT_EQ(body(kL1), bodyOf({N::paragraph("p", "Intro"), N::task("n", "t", "Renamed")}));
    EXPECT_EQ(body(kL2), withTaskLine());

    const std::size_t pushes = queue->jobs.size();
    await(change.call("gone", "X"));
    await(change.call("missing", "X"));
    EXPECT_EQ(engine->sent.size(), 1u) << "a deleted or missing task is left alone";
    EXPECT_EQ(queue->jobs.size(), pushes);

    // A failed send still lets the lines be written; the failure reaches the caller.
    engine->failure = std::make_exception_ptr(kit::StateError(QStringLiteral("queue full")));
    EXPECT_THROW(await(change.call("t", "Again")), kit::StateError);
    EXPECT_EQ(body(kL2), bodyOf({N::paragraph("p", "Intro"), N::task("n", "t", "Again")}));
}

}  // namespace
}  // namespace quillane::testing
