// Deleting a list with its tree at one instant and restoring exactly that tree: real rows and
// links on a real database file, the real rich-text engine, the real task deletion and sidebar
// unstar over recording sync engines.
#include "ui/quillane/business_logic/app_services/testing/recording_marketing_service.h"
#include "ui/quillane/business_logic/document/use_cases/document_lifecycle_use_cases.h"

#include "kit/async/exception.h"
#include "ui/quillane/business_logic/account/zyn_account_repository.h"
#include "ui/quillane/business_logic/app_services/marketing_use_cases.h"
#include "ui/quillane/business_logic/attachments/use_cases/attachment_use_cases.h"
#include "ui/quillane/business_logic/document/testing/recording_documents_sync_engine.h"
#include "ui/quillane/business_logic/document/use_cases/document_content_use_cases.h"
#include "ui/quillane/business_logic/document/use_cases/task_deletion_use_cases.h"
#include "ui/quillane/business_logic/document/use_cases/tests/list_bodies_fixture.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/quillane/business_logic/sidebar/sidebar_use_cases.h"
#include "ui/quillane/business_logic/tasks/testing/recording_task_sync_engine.h"
#include "ui/quillane/business_logic/tasks/use_cases/get_task_parents_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/get_tasks_dependencies_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/remove_subtask_from_task_use_case.h"

#include <QRegularExpression>

namespace quillane::testing {
namespace {

using E = DocumentEvent;
using N = DeltaDocumentNode;

// Keeps every attachment event as "<case> <id>" and applies its deletion time to the row, as
// the attachments' handler does.
class RecordingAttachments final : public SyncEngine<AttachmentEvent> {
public:
    // Keeps only a reference, so the database has to outlive this engine; the fixture's database
    // sits in its base class and is therefore built before the engine member and destroyed after
    // it.
    explicit RecordingAttachments(ZynDatabase& database) : database_(database) {}
    std::vector<QString> sent;
    kit::Stream<SyncingStatus> syncingStatus() override { return kit::Stream<SyncingStatus>::never(); }
    // Works from the event's JSON, so each case needs a string id there and a deleted event a
    // string timestamp as well. For the other cases deletedAt stays default-constructed, so the
    // update after an undelete overwrites the time that the delete stored.
    QCoro::Task<> sendEvent(AttachmentEvent event, std::optional<QString>) override {
        const kit::Json json = event.toJson();
        const QString id = QString::fromStdString(json["id"].get<std::string>());
        sent.push_back(event.caseName() + " " + id);
        kit::SqlValue deletedAt;
        if (event.caseName() == QStringLiteral("deleted")) deletedAt = kit::SqlValue(QString::fromStdString(json["timestamp"].get<std::string>()));
        database_.sql().execute(QStringLiteral("UPDATE attachments SET deleted_at = ?1 WHERE id = ?2"), {deletedAt, id});
        co_return;
    }
    // Delegates, so that both ways of sending land in the same record, in call order, with the
    // same effect on the row.
    QCoro::Task<> sendSynchronousEvent(AttachmentEvent event, std::optional<QString> ulid) override { return sendEvent(event, ulid); }
    QCoro::Task<> join() override { co_return; }
    QCoro::Task<> leave() override { co_return; }
    QCoro::Task<std::vector<AttachmentEvent>> requestSyncEvents() override { co_return {}; }
    QCoro::Task<> handleSyncEvents(std::vector<AttachmentEvent>) override { co_return; }
    void resetSyncingStatus() override {}

private:
    ZynDatabase& database_;
};

// P holds sublist L (its body has L's line); L holds task t, attachment a and sublist S; S holds
// task u. Task old sat in L and was deleted on its own the day before.
class DocumentLifecycle : public ListBodiesFixture {
protected:
    // Runs after the member initialisers below. Rows come first, then the links, then P's body.
    // Each link names the table, the child's column, the list and the child, so L ends up with the
    // tasks t and old, the sublist S and the attachment a.
    DocumentLifecycle() {
        for (const char* id : {"P", "L", "S"}) storeList(id);
        for (const char* id : {"t", "u", "old"}) storeTask(id);
        // Written straight to the row, so no event is recorded. What matters is that this time
        // differs from kAt: it separates old from t and u, which are deleted at kAt, although old
        // is still linked to L.
        database->sql().execute(QStringLiteral("UPDATE tasks SET deleted_at = ?1 WHERE id = 'old'"), {converters::dateTimeToSql(kEarlier)});
        link("documents_tasks", "task_id", "L", "t");
        link("documents_tasks", "task_id", "L", "old");
        link("documents_tasks", "task_id", "S", "u");
        link("documents_sublists", "sublist_id", "P", "L");
        link("documents_sublists", "sublist_id", "L", "S");
        storeAttachment("a");
        link("documents_attachments", "attachment_id", "L", "a");
        // P refers to L twice, by the link row above and by the sublist line in this body. The
        // tests check the two separately, because a deletion may change one and leave the other.
        store(kParent, parentBody());
    }
    static inline const DocumentIdentifier kParent = DocumentIdentifier::document("P");
    static kit::Delta parentBody() { return bodyOf({N::paragraph("p", "Intro"), N::sublist("n", "L")}); }
    // Dereferences the result directly, so the id has to name a stored row. A deleted list still
    // qualifies, since deletion sets a time and keeps the row.
    std::optional<DateTime> listDeletedAt(const QString& id) { return await(documents->getDocumentById(id))->deletedAt; }
    std::optional<DateTime> taskDeletedAt(const QString& id) { return await(tasks->getTaskById(id))->deletedAt; }
    // Each entry pairs the case with the list the event is addressed to, so taking L out of P
    // reads "sublistRemoved P" and not L. The queue's order is kept, which lets tests check which
    // event went first.
    std::vector<QString> listEvents() const {
        std::vector<QString> out;
        for (const auto& e : documentsEngine->queued) out.push_back(e.caseName() + " " + e.id());
        return out;
    }
    std::vector<QString> taskEvents() const {
        std::vector<QString> out;
        for (const auto& sent : taskEngine->sent) out.push_back(sent.event.caseName() + " " + sent.event.id());
        return out;
    }
    // Empties the records only. The rows keep their deletion times, so a restoration that follows
    // starts from what the deletion left behind.
    void clearSent() {
        documentsEngine->queued.clear();
        taskEngine->sent.clear();
        attachmentsEngine->sent.clear();
    }

    // Builds a fresh use case on each call, but over the fixture's shared engines, so whatever the
    // nested task, attachment and sublist steps send ends up in the same three records.
    DeleteDocumentUseCase deletion() {
        auto deleteTasks = std::make_shared<DeleteTasksUseCase>(taskEngine, tasks, dependencies, parents, realtime, removeTask,
                                                                std::make_shared<RemoveSubtaskFromTaskUseCase>(taskEngine));
        return DeleteDocumentUseCase(documentsEngine, realtime, deleteTasks, std::make_shared<DeleteAttachmentsUseCase>(attachmentsEngine),
                                     documents, unstar, std::make_shared<RemoveSublistFromDocumentUseCase>(documentsEngine));
    }
    // Uses the same engines and repositories as deletion(), so it reads the deletion times written
    // there and its events can be compared with the ones sent before.
    UndeleteDocumentUseCase restoration() {
        auto undeleteTasks = std::make_shared<UndeleteTasksUseCase>(tasks, taskEngine, documentsEngine, dependencies, parents);
        return UndeleteDocumentUseCase(documents, documentsEngine, std::make_shared<UndeleteAttachmentUseCase>(attachmentsEngine),
                                       undeleteTasks, std::make_shared<AddSublistToDocumentUseCase>(documentsEngine));
    }

    // Members are initialised in the order they are declared, and removeTask further down copies
    // this pointer, so the engine has to stay above it.
    std::shared_ptr<RecordingDocumentsSyncEngine> documentsEngine = std::make_shared<RecordingDocumentsSyncEngine>();
    std::shared_ptr<RecordingTaskSyncEngine> taskEngine = std::make_shared<RecordingTaskSyncEngine>();
    std::shared_ptr<RecordingAttachments> attachmentsEngine = std::make_shared<RecordingAttachments>(*database);
    std::shared_ptr<GetTasksDependenciesUseCase> dependencies = std::make_shared<GetTasksDependenciesUseCase>(tasks);
    std::shared_ptr<GetTaskParentsUseCase> parents = std::make_shared<GetTaskParentsUseCase>(tasks, documents);
    std::shared_ptr<RemoveTaskFromDocumentUseCase> removeTask = std::make_shared<RemoveTaskFromDocumentUseCase>(documentsEngine);
    // No list is starred in this sidebar, so unstarring sends nothing and needs no sidebar engine.
    std::shared_ptr<UnstarDocumentUseCase> unstar = std::make_shared<UnstarDocumentUseCase>(
        std::make_shared<ZynSidebarRepository>(std::make_shared<SidebarSharedPreferences>(
            std::make_shared<StreamingPreferences>(std::make_shared<MemoryPreferencesStore>()), std::make_shared<RecordingErrorReportingService>())),
        nullptr);
};

TEST_F(DocumentLifecycle, AListGoesWithItsTreeAtOneInstantAndComesBackWithExactlyThat) {
    // No editor is passed here, unlike in the next test, so P's body has to be changed by the use
    // case itself. The instant is passed in, so each row can be compared with exactly kAt.
    await(deletion().call("L", "sidebar", std::nullopt, kAt));
    pump();
    for (const char* id : {"L", "S"}) EXPECT_EQ(listDeletedAt(id), kAt) << id;
    for (const char* id : {"t", "u"}) EXPECT_EQ(taskDeletedAt(id), kAt) << id;
    EXPECT_EQ(attachmentsEngine->sent, std::vector<QString>{"deleted a"});
    // The task u belongs to S and t to L, so this order shows that the sublist's contents are
    // dealt with before L's own tasks.
    EXPECT_EQ(taskEvents(), (std::vector<QString>{"deleted u", "deleted t"}));
    // S's own deletion goes before L's; then L leaves P on the server only.
    const std::vector<QString> events = listEvents();
    EXPECT_EQ(events, (std::vector<QString>{"deleted S", "deleted L", "sublistRemoved P"}));
    // An event matches at most one of the two cases, as the cast gives null for the others. Both
    // deleted events must carry the very same instant, not one taken per list.
    for (const auto& e : documentsEngine->queued) {
        if (const auto* d = e.as<E::Deleted>()) {
            EXPECT_EQ(d->timestamp, std::get<zyn::UtcDateTime>(kAt));
        }
        if (const auto* r = e.as<E::SublistRemoved>()) {
            EXPECT_FALSE(r->removeRelationLocally);
        }
    }
    EXPECT_EQ(database->sql().select(QStringLiteral("SELECT document_id FROM documents_sublists WHERE sublist_id = 'S'")).size(), 1u)
        << "the tree keeps its links";
    EXPECT_EQ(body(kParent), bodyOf({N::paragraph("p", "Intro")})) << "deleted from the sidebar: P's line goes too";

    // Without this the expected lists below would also have to contain the deletion's events.
    clearSent();
    // No instant is given. L's row still holds kAt from the deletion, and the rows that come back
    // are those deleted at that time.
    await(restoration().call("L"));
    pump();
    for (const char* id : {"L", "S"}) EXPECT_EQ(listDeletedAt(id), std::nullopt) << id;
    for (const char* id : {"t", "u"}) EXPECT_EQ(taskDeletedAt(id), std::nullopt) << id;
    EXPECT_EQ(taskDeletedAt("old"), kEarlier) << "deleted on its own before: stays deleted";
    EXPECT_EQ(attachmentsEngine->sent, std::vector<QString>{"undeleted a"});
    std::vector<QString> restored = listEvents();
    // Sorted because the order of the restoring events is not part of what is checked, only which
    // ones were sent. S gets no sublistAdded, as its link to L was never removed.
    std::sort(restored.begin(), restored.end());
    EXPECT_EQ(restored, (std::vector<QString>{"sublistAdded P", "undeleted L", "undeleted S"})) << "only L goes back into its parent";
    std::vector<QString> tasksBack = taskEvents();
    std::sort(tasksBack.begin(), tasksBack.end());
    EXPECT_EQ(tasksBack, (std::vector<QString>{"undeleted t", "undeleted u"}));

    clearSent();
    // L is live again after the first restoration, so a repeated call must not send its events, or
    // S's, a second time.
    await(restoration().call("L"));
    EXPECT_TRUE(listEvents().empty()) << "a live list without an instant: nothing";
}

TEST_F(DocumentLifecycle, FromTheParentsEditorTheParentsBodyIsLeftToIt) {
    // Passing P as the open editor changes one thing compared with the sidebar case: P's text
    // keeps its line for L, while the sublistRemoved event for P is still sent, and last.
    await(deletion().call("L", "editor", kParent, kAt));
    pump();
    EXPECT_EQ(body(kParent), parentBody());
    EXPECT_EQ(listEvents().back(), QStringLiteral("sublistRemoved P"));
}

TEST_F(DocumentLifecycle, AListMovedIntoItsOwnSublistIsDeletedAndRestoredOnce) {
    // Closes a loop, L to S and back to L. A walk that did not remember the lists it had visited
    // would never end, or would send events for L twice.
    link("documents_sublists", "sublist_id", "S", "L");
    // With false as the last argument no sublistRemoved is expected for either parent, P or S,
    // which leaves just one deletion per list. The restoration below passes false too and expects
    // no sublistAdded.
    await(deletion().call("L", "sidebar", std::nullopt, kAt, false));
    pump();
    EXPECT_EQ(listEvents(), (std::vector<QString>{"deleted S", "deleted L"}));
    clearSent();
    await(restoration().call("L", kAt, false));
    pump();
    std::vector<QString> restored = listEvents();
    std::sort(restored.begin(), restored.end());
    EXPECT_EQ(restored, (std::vector<QString>{"undeleted L", "undeleted S"}));
}

TEST_F(DocumentLifecycle, LeavingUnstarsThenRevokesTheAccountsAccess) {
    auto account = std::make_shared<ZynAccountRepository>(
        AccountSharedPreferences(std::make_shared<StreamingPreferences>(std::make_shared<MemoryPreferencesStore>())));
    account->setAccountId("me");
    // The one expected event names the signed-in account as the subriber losing access, so the
    // account id has to be set before the call.
    await(LeaveDocumentUseCase(unstar, account, documentsEngine).call("L"));
    EXPECT_EQ(documentsEngine->queued, (std::vector<E>{E::accessRevoked({.id = "L", .subscriberId = "me"})}));
}

TEST_F(DocumentLifecycle, ANewListIsCreatedThenItsEmptyBodyStarted) {
    auto account = std::make_shared<ZynAccountRepository>(
        AccountSharedPreferences(std::make_shared<StreamingPreferences>(std::make_shared<MemoryPreferencesStore>())));
    const auto marketing = std::make_shared<RecordingMarketingService>();
    // Captures by reference and builds a new use case each time, so the account id set between two
    // calls is seen by the later one.
    auto creation = [&] {
        return CreateNewDocumentUseCase(IdGenerator(), documentsEngine, realtime, account,
                                        std::make_shared<TrackMarketingListCreatedEventsUseCase>(documents, marketing, account));
    };
    // The owner is settled before anything is sent, so the failed call must leave the queue empty.
    EXPECT_THROW(await(creation().call()), kit::StateError) << "no signed-in account, no owner";
    EXPECT_TRUE(documentsEngine->queued.empty());

    account->setAccountId("me");
    const QString id = await(creation().call());
    pump();
    // The shape of a random UUID: lower-case hex, a 4 at the start of the third group and one of
    // 8, 9, a or b at the start of the fourth.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$").match(id).hasMatch()) << id.toStdString();
    EXPECT_EQ(documentsEngine->queued,
              (std::vector<E>{E::created({.id = id, .documentOwner = DocumentOwner::effective(Owner{"me", OwnerType::account}), .title = ""})}));
    // Loads the body first, because the get on the next line returns at once and cannot wait for
    // the database.
    await(persistence->preload(DocumentIdentifier::document(id)));
    const auto started = persistence->get(DocumentIdentifier::document(id));
    ASSERT_TRUE(started) << "the body is started";
    // The fixture's three lists are the signed-in user's (the recording engine stores no new row).
    EXPECT_EQ(marketing->reports, (QStringList{"listCreated", "thirdListCreated"})) << "the creation is reported once it was sent";
    EXPECT_EQ(started->contents, kit::Delta());

    documentsEngine->queued.clear();
    // An id, owner, title and emoji given by the caller must reach the event unchanged: the
    // provisional team owner is not replaced by the signed-in account, and the given id is also
    // the one returned.
    const auto team = DocumentOwner::provisional(Owner{"team-1", OwnerType::team});
    EXPECT_EQ(await(creation().call("L2", team, "Groceries", "🛒")), "L2");
    EXPECT_EQ(documentsEngine->queued,
              (std::vector<E>{E::created({.id = "L2", .documentOwner = team, .title = "Groceries", .emoji = "🛒"})}));
}

}  // namespace
}  // namespace quillane::testing
