// The database repository, the wrapper that announces list-tree changes, and the repair.
#include "ui/quillane/business_logic/delta_documents/clear_invalid_persisted_delta_documents_use_case.h"
#include "ui/quillane/business_logic/delta_documents/delta_documents_repository_with_events.h"
#include "ui/quillane/business_logic/delta_documents/tests/delta_documents_test_support.h"
#include "ui/quillane/business_logic/document/utils/invalid_delta_document_error.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"

#include "kit/async/operation_errors.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace quillane::testing {
namespace {

using Events = std::vector<DeltaDocumentsRepositoryEvent>;
// Bodies of lists have the parent type "document", those of tasks "task". Sublist links and list
// events come from the former only, and name the list by its bare id.
const DocumentIdentifier kList = DocumentIdentifier::document("list-1");

class DeltaDocumentsRepositoryTest : public DeltaDocumentsFixture {};

// `links` shows each stored link as sublist@position. The update from A, B to B, C, A must move
// both old links and add one: A goes from 0 to 2, B from 1 to 0, and C comes in at 1.
TEST_F(DeltaDocumentsRepositoryTest, SublistLinksFollowTheListBody) {
    await(repository->insert(kList, listWithSublists({"A", "B"}), std::nullopt, 0));
    EXPECT_EQ(links("list-1"), (QStringList{"A@0", "B@1"}));
    // A field left unset keeps its column, one set to a value overwrites it, and one set to
    // std::nullopt clears it. Only the contents are set here.
    DeltaDocumentFields fields;
    fields.contents = IpcOptional<kit::Delta>::of(listWithSublists({"B", "C", "A"}));
    await(repository->update(kList, fields));
    EXPECT_EQ(links("list-1"), (QStringList{"B@0", "C@1", "A@2"}));
    // The ids come in the order of the body, neither sorted nor in the order they were first
    // linked.
    EXPECT_EQ(await(repository->getSublistIdsByDocumentParentId("list-1")), (QStringList{"B", "C", "A"}));

    // An update of the queued changes alone leaves contents, version and links.
    DeltaDocumentFields queued;
    // Queued changes are an edit and may hold a retain, which is refused in the contents of a
    // body.
    queued.queuedChanges = IpcOptional<kit::Delta>::of(kit::Delta().retain(2).insert("x"));
    await(repository->update(kList, queued));
    const auto row = await(repository->get(kList));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->contents, listWithSublists({"B", "C", "A"}));
    EXPECT_EQ(row->queuedChanges, kit::Delta().retain(2).insert("x"));
    EXPECT_EQ(links("list-1"), (QStringList{"B@0", "C@1", "A@2"}));

    // Deleting a task body leaves every link.
    await(repository->insert(kTask, bodyOf({DeltaDocumentNode::paragraph("n", "Note")}), std::nullopt, 0));
    await(repository->deleteByIdentifier(kTask));
    // All three links of list-1 are still there after the task body went; deleting the list body
    // itself then removes them.
    EXPECT_EQ(links("list-1").size(), 3);
    await(repository->deleteByIdentifier(kList));
    EXPECT_TRUE(links("list-1").isEmpty());
}

TEST_F(DeltaDocumentsRepositoryTest, InsertReplacesTheRowAndNullClearsAColumn) {
    // Fills every optional column, so that the steps below can tell a cleared one from one that
    // was never set: "a" is being pushed, "b" is queued.
    await(repository->insert(kTask, bodyOf({DeltaDocumentNode::paragraph("n", "Note")}), std::nullopt, 4, kit::Delta().insert("a"),
                             kit::Delta().insert("b"), std::vector<QString>{"origin"}));
    DeltaDocumentFields cleared;
    // Present but null, unlike an unset field: this asks for the column to be cleared. The queued
    // changes are unset in the same update and must stay.
    cleared.changesBeingCurrentlyPushed = IpcOptional<kit::Delta>::of(std::nullopt);
    await(repository->update(kTask, cleared));
    // Asks the database itself, since a row read through the repository would not tell NULL from
    // another stored form that reads back as absent.
    EXPECT_TRUE(database->sql().select("SELECT * FROM delta_documents WHERE changes_being_currently_pushed IS NULL").size() == 1);
    EXPECT_TRUE(await(repository->get(kTask))->queuedChanges.has_value());

    // An insert for an identifier that already has a row replaces the row as a whole. The
    // optionals not passed here end up absent and do not keep their old values.
    await(repository->insert(kTask, bodyOf({DeltaDocumentNode::paragraph("n", "Other")}), std::nullopt, 5));
    const auto row = await(repository->get(kTask));
    EXPECT_EQ(row->version, 5);
    EXPECT_FALSE(row->queuedChanges);
    EXPECT_FALSE(row->queuedChangesOrigins);
    EXPECT_FALSE(row->changesBeingCurrentlyPushed);
}

// The notes of many tasks are read again only when one of theirs changed: a write of another
// task's or a list's body leaves the watch be; the watched tasks' own writes, and a change that
// names no rows, reach it.
TEST_F(DeltaDocumentsRepositoryTest, AWatchOverManyTasksReadsAgainOnlyForItsOwnNotes) {
    QStringList ids;
    for (int i = 0; i < 2000; ++i) ids << QStringLiteral("t%1").arg(i);
    const auto note = [](const QString& text) { return bodyOf({DeltaDocumentNode::paragraph("n", text)}); };
    const auto task = [](const QString& id) { return DocumentIdentifier::task(id); };
    // Written before the watch starts, so the first value has exactly one of the 2000 tasks in it.
    await(repository->insert(task("t0"), note("first"), std::nullopt, 0));
    std::vector<BulkTaskData<PersistedDeltaDocument>> seen;
    auto watch = repository->watchTaskDeltaDocumentsByTaskIds(ids).listen([&](const auto& data) { seen.push_back(data); });
    pump();
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_EQ(seen[0].dataByTaskId.size(), 1u);

    // Used for a task outside the watch as well as for t0, so those two steps differ only in whose
    // note is changed.
    DeltaDocumentFields renamed;
    renamed.contents = IpcOptional<kit::Delta>::of(note("second"));
    // The writes are kept as functions so that each one starts in its turn and not while the table
    // is being built. The steps build on each other: the note of "other" has to exist before it
    // can be changed and deleted.
    const struct {
        const char* what;
        std::function<QCoro::Task<>()> write;
        bool readAgain;
        std::vector<QString> notesAfter;  // the watched tasks with notes, when read again
    } steps[] = {
        {"another task's new note", [&] { return repository->insert(task("other"), note("x"), std::nullopt, 0); }, false, {}},
        {"another task's note changed", [&] { return repository->update(task("other"), renamed); }, false, {}},
        {"a list's body", [&] { return repository->insert(kDoc, listWithSublists({"A"}), std::nullopt, 0); }, false, {}},
        {"another task's note deleted", [&] { return repository->deleteByIdentifier(task("other")); }, false, {}},
        {"a watched task's new note", [&] { return repository->insert(task("t1999"), note("late"), std::nullopt, 0); }, true, {"t0", "t1999"}},
        {"a watched task's note changed", [&] { return repository->update(task("t0"), renamed); }, true, {"t0", "t1999"}},
        {"a watched task's note deleted", [&] { return repository->deleteByIdentifier(task("t0")); }, true, {"t1999"}},
        {"every note cleared", [&] { return repository->clear(); }, true, {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const auto before = seen.size();
        await(step.write());
        pump();
        // Exactly one more value, or none: a write that led to two reads would fail here just like
        // one that was missed.
        ASSERT_EQ(seen.size(), before + (step.readAgain ? 1 : 0));
        // Without a new value the last one is still that of an earlier step, so there is nothing
        // to compare.
        if (!step.readAgain) continue;
        std::vector<QString> withNotes;
        for (const auto& [id, _] : seen.back().dataByTaskId) withNotes.push_back(id);
        // Sorted because the order in which the map gives its entries is not part of what is
        // tested.
        std::sort(withNotes.begin(), withNotes.end());
        EXPECT_EQ(withNotes, step.notesAfter);
    }
    // `seen` holds five values by now: the first, then t1999 added, t0 changed, t0 deleted, all
    // cleared. The third from the end is the one after t0 changed, the last in which t0 has a
    // note.
    ASSERT_EQ(seen[seen.size() - 3].dataByTaskId.count("t0"), 1u);
    EXPECT_EQ(seen[seen.size() - 3].dataByTaskId.at("t0").contents, note("second"));
}

TEST_F(DeltaDocumentsRepositoryTest, ReadsOfAnEmptyStore) {
    EXPECT_EQ(await(repository->getLatestUpdatedTimestamp()), std::nullopt);
    EXPECT_TRUE(await(repository->createInitialDeltaDocuments()).empty());
    EXPECT_EQ(await(repository->get(kList)), std::nullopt);
    // The call itself throws, before anyone listens. It is made a second time below because
    // EXPECT_THROW does not hand over the exception whose message is to be checked.
    EXPECT_THROW((void)repository->watchEvents(), kit::UnsupportedError);
    try {
        (void)repository->watchEvents();
    } catch (const kit::Exception& e) {
        EXPECT_EQ(e.message(), "watchEvents is not supported at the database level.");
    }
}

// Three bodies give two entries: a list without sublists is still reported, with an empty list of
// ids, while a task body is left out.
TEST_F(DeltaDocumentsRepositoryTest, SublistIdsOfEveryListBody) {
    await(repository->insert(kList, listWithSublists({}), std::nullopt, 0));
    await(repository->insert(DocumentIdentifier::document("list-2"), listWithSublists({"A"}), std::nullopt, 0));
    await(repository->insert(kTask, kit::Delta(), std::nullopt, 0));
    const auto lists = await(repository->getSublistIdsByDocumentIds());
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0], (std::pair<QString, QStringList>{"list-1", {}}));
    EXPECT_EQ(lists[1], (std::pair<QString, QStringList>{"list-2", {"A"}}));
}

TEST_F(DeltaDocumentsRepositoryTest, InvalidListBodyStoresNothing) {
    kit::Delta duplicate = bodyOf({DeltaDocumentNode::paragraph("same", "a"), DeltaDocumentNode::paragraph("other", "b"),
                                   DeltaDocumentNode::paragraph("same", "c")});
    // The check comes before anything is stored, so the failed insert leaves no row behind. Called
    // directly, the repository throws the typed error.
    EXPECT_THROW(await(repository->insert(kList, duplicate, std::nullopt, 0)), InvalidDeltaDocumentError);
    EXPECT_EQ(await(repository->get(kList)), std::nullopt);
}

TEST_F(DeltaDocumentsRepositoryTest, InitialBodiesForListsAndTasksWithout) {
    // The lists are put straight into `documents` so that they exist without a body, which is what
    // createInitialDeltaDocuments fills in.
    for (const char* id : {"shared", "list-x"}) {
        database->sql().execute(
            QStringLiteral("INSERT INTO documents (id, title, author_id, created_at, updated_at, emoji) VALUES ('%1', 'L', 'u', "
                           "'2024-01-01T00:00:00.000Z', '2024-01-01T00:00:00.000Z', '')")
                .arg(QLatin1String(id)));
    }
    await(repository->insert(DocumentIdentifier::task("shared"), kit::Delta(), std::nullopt, 0));
    const auto rows = await(repository->createInitialDeltaDocuments());
    ASSERT_EQ(rows.size(), 1u);  // the list that shares an id with a task body gets none
    EXPECT_EQ(rows[0].parentId, "list-x");
    EXPECT_EQ(rows[0].parentType, "document");
    EXPECT_EQ(rows[0].version, 0);
}

// The default member initialisers run before the constructor's body, so the wrapper exists when it
// is listened to. `listening` is declared last and so destroyed first, while the batches its
// callback writes to still exist.
class DeltaDocumentsEventsTest : public DeltaDocumentsFixture {
protected:
    DeltaDocumentsEventsTest() {
        listening = events->watchEvents().listen([this](const Events& batch) { batches.push_back(batch); });
    }
    std::shared_ptr<DeltaDocumentsRepositoryWithEvents> events = std::make_shared<DeltaDocumentsRepositoryWithEvents>(repository);
    std::vector<Events> batches;
    kit::Subscription listening;
};

// Eight writes give five batches. The update to equal sublists and the two writes of a task body
// announce nothing, and the list created without sublists gets only its creation event.
TEST_F(DeltaDocumentsEventsTest, OneBatchPerWrite) {
    await(events->insert(kList, listWithSublists({}), std::nullopt, 0));
    await(events->insert(DocumentIdentifier::document("list-2"), listWithSublists({"A", "B"}), std::nullopt, 0));
    DeltaDocumentFields same;
    same.contents = IpcOptional<kit::Delta>::of(listWithSublists({"A", "B"}));
    await(events->update(DocumentIdentifier::document("list-2"), same));  // known and unchanged: nothing
    DeltaDocumentFields reordered;
    // The same ids in another order count as a change, since the order of the sublists is part of
    // the list tree.
    reordered.contents = IpcOptional<kit::Delta>::of(listWithSublists({"B", "A"}));
    await(events->update(DocumentIdentifier::document("list-2"), reordered));
    await(events->insert(kTask, kit::Delta(), std::nullopt, 0));
    await(events->deleteByIdentifier(kTask));
    await(events->deleteByIdentifier(kList));
    // list-2 still has its body here, yet clearing announces a single event for the whole store
    // and no deletion for that list.
    await(events->clear());
    pump();
    EXPECT_EQ(batches, (std::vector<Events>{
                           {DeltaDocumentsRepositoryEventDocumentCreated{"list-1"}},
                           {DeltaDocumentsRepositoryEventDocumentCreated{"list-2"}, DeltaDocumentsRepositoryEventSublistsChanged{"list-2", {"A", "B"}}},
                           {DeltaDocumentsRepositoryEventSublistsChanged{"list-2", {"B", "A"}}},
                           {DeltaDocumentsRepositoryEventDocumentDeleted{"list-1"}},
                           {DeltaDocumentsRepositoryEventClear{}},
                       }));
}

TEST_F(DeltaDocumentsEventsTest, FirstUpdateAfterStartAnnouncesAndInvalidBodyAnnouncesNothing) {
    // Written past the wrapper, which therefore does not know this list's sublists. An update to
    // the same A is then announced, though the wrapper stays silent about equal sublists it has
    // already seen.
    await(repository->insert(kList, listWithSublists({"A"}), std::nullopt, 0));
    DeltaDocumentFields same;
    same.contents = IpcOptional<kit::Delta>::of(listWithSublists({"A"}));
    await(events->update(kList, same));
    DeltaDocumentFields invalid;
    // A body may only insert. The retain makes the update throw, and neither the stored contents
    // nor the batches may show a trace of it.
    invalid.contents = IpcOptional<kit::Delta>::of(kit::Delta().retain(1));
    EXPECT_THROW(await(events->update(kList, invalid)), InvalidDeltaDocumentError);
    pump();
    EXPECT_EQ(batches, (std::vector<Events>{{DeltaDocumentsRepositoryEventSublistsChanged{"list-1", {"A"}}}}));
    EXPECT_EQ(await(repository->get(kList))->contents, listWithSublists({"A"}));
}

TEST(DeltaDocumentsRepositoryEvent, JsonAndUnknownMaps) {
    const DeltaDocumentsRepositoryEvent event = DeltaDocumentsRepositoryEventSublistsChanged{"x", {"a", "b"}};
    EXPECT_EQ(kit::dumpJson(deltaDocumentsRepositoryEventToJson(event)), R"({"type":"sublistsChanged","documentId":"x","sublistIds":["a","b"]})");
    // There and back gives an equal event, so a window can rebuild what the server announced.
    EXPECT_EQ(deltaDocumentsRepositoryEventFromJson(deltaDocumentsRepositoryEventToJson(event)), event);
    EXPECT_EQ(deltaDocumentsRepositoryEventText(event), "DeltaDocumentsRepositoryEventSublistsChanged{documentId: x, sublistIds: [a, b]}");
    // Keys that are not needed are ignored, but a needed one that is missing makes the map
    // unknown: the two maps below have a known type and lack the document id or the sublist ids.
    // The error quotes the whole map.
    EXPECT_EQ(deltaDocumentsRepositoryEventFromJson(kit::Json{{"type", "clear"}, {"extra", 1}}),
              DeltaDocumentsRepositoryEvent(DeltaDocumentsRepositoryEventClear{}));
    for (const kit::Json& bad : {kit::Json{{"type", "documentCreated"}}, kit::Json{{"type", "sublistsChanged"}, {"documentId", "x"}}}) {
        try {
            (void)deltaDocumentsRepositoryEventFromJson(bad);
            ADD_FAILURE() << "no error";
        } catch (const kit::StateError& e) {
            EXPECT_EQ(e.message(), "Unknown map: " + kit::dumpJsonText(bad));
        }
    }
}

class RepairTest : public DeltaDocumentsFixture {
protected:
    std::shared_ptr<RecordingErrorReportingService> errors = std::make_shared<RecordingErrorReportingService>();
};

// Each invalid body breaks another rule, one for a task and one for a list, next to a valid body
// of each kind. The repair must tell them apart by their contents, not by their parent type.
TEST_F(RepairTest, DeletesExactlyTheInvalidBodies) {
    // A fixture database: two valid bodies, a task body with a retain, a list body with a
    // duplicate node id (written directly: the repository refuses to store it).
    await(repository->insert(kList, listWithSublists({"A"}), std::nullopt, 0));
    await(repository->insert(kTask, bodyOf({DeltaDocumentNode::paragraph("n", "fine")}), std::nullopt, 0));
    database->sql().execute(
        R"(INSERT INTO delta_documents (parent_id, parent_type, version, contents) VALUES ('bad-task', 'task', 1, '[{"retain":3}]'))");
    // In the raw string \n stays a backslash and an n, which the JSON reader turns into the line
    // break ending each paragraph. The node ids run x, y, x.
    database->sql().execute(
        R"(INSERT INTO delta_documents (parent_id, parent_type, version, contents) VALUES ('bad-list', 'document', 1, '[{"insert":"a\n","attributes":{"node_id":"x"}},{"insert":"b\n","attributes":{"node_id":"y"}},{"insert":"c\n","attributes":{"node_id":"x"}}]'))");
    // The SQL insert above makes no links, so one is added by hand; the check below that bad-list
    // has none left would otherwise pass without the repair doing anything.
    database->sql().execute("INSERT INTO delta_documents_list_sublists (parent_id, sublist_id, position) VALUES ('bad-list', 'Z', 0)");

    ClearInvalidPersistedDeltaDocumentsUseCase repair(repository, database.get(), errors);
    await(repair.call());

    QStringList left;
    // Ordered by id so that the comparison does not depend on how the rows happen to be stored.
    for (const auto& row : database->sql().select("SELECT parent_id FROM delta_documents ORDER BY parent_id")) left << row.text("parent_id");
    EXPECT_EQ(left, (QStringList{"list-1", "task-1"}));
    EXPECT_TRUE(links("bad-list").isEmpty());
    EXPECT_EQ(links("list-1"), QStringList{"A@0"});
    // One warning for the whole run, with the number of bodies in it: bad-task and bad-list make
    // 2.
    ASSERT_EQ(errors->warnings.size(), 1u);
    EXPECT_EQ(errors->warnings[0].first, "Delta documents repair: repaired 2 documents");
    EXPECT_EQ(errors->warnings[0].second, QStringList{"ClearInvalidPersistedDeltaDocumentsUseCase"});
}

// With no body to repair, the use case stays silent and does not report a count of 0.
TEST_F(RepairTest, NothingToRepairReportsNothing) {
    ClearInvalidPersistedDeltaDocumentsUseCase repair(repository, database.get(), errors);
    await(repair.call());
    EXPECT_TRUE(errors->warnings.empty());
}

}  // namespace
}  // namespace quillane::testing
