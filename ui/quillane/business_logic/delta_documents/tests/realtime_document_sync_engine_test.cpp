// The sync engine's synchronous steps over a real persistence and database.
#include "ui/quillane/business_logic/delta_documents/delta_document_persistence.h"
#include "ui/quillane/business_logic/delta_documents/missing_versions_exception.h"
#include "ui/quillane/business_logic/delta_documents/tests/delta_documents_test_support.h"
#include "ui/quillane/business_logic/delta_documents/zyn_realtime_document_sync_engine.h"
#include "ui/quillane/business_logic/document/utils/delta_document.h"
#include "ui/quillane/business_logic/offline/recovering_persistent_job_queue.h"

#include <functional>

namespace quillane::testing {
namespace {

using kit::Delta;

DeltaDocumentUpdate update(std::int64_t version, Delta change, const DocumentIdentifier& identifier = kDoc) {
    return updateOf(identifier, version, std::move(change));
}

Delta line(const char* text) { return DeltaDocumentNode::paragraph("n1", text).delta(); }

class RealtimeDocumentSyncEngineTest : public DeltaDocumentsFixture {
protected:
    RealtimeDocumentSyncEngineTest() { await(persistence->preload(kDoc)); }

    void storeAt(std::int64_t version, const Delta& contents) {
        persistence->insert(kDoc, contents, std::nullopt, version);
        pump();
    }
    PersistedDeltaDocument row() { return *persistence->get(kDoc); }

    void expectMissing(const std::vector<DeltaDocumentUpdate>& updates, std::int64_t lower, std::int64_t upper, std::int64_t total) {
        try {
            engine.applyRemoteChanges(updates);
            ADD_FAILURE() << "no missing versions";
        } catch (const MissingVersionsException& e) {
            EXPECT_EQ(e.lowerBound, lower);
            EXPECT_EQ(e.upperBound, upper);
            EXPECT_EQ(e.totalChangesMissing, total);
        }
    }

    std::shared_ptr<DeltaDocumentPersistence> persistence = std::make_shared<DeltaDocumentPersistence>(repository, nullptr);
    std::shared_ptr<RecordingPushQueue> queue = std::make_shared<RecordingPushQueue>();
    ZynRealtimeDocumentSyncEngine engine{persistence, queue,
                                         [](DeltaDocumentPush push) { return std::make_shared<RecordedPush>(std::move(push)); }, nullptr};
};

TEST_F(RealtimeDocumentSyncEngineTest, VersionZeroCreatesTheBodyThenApplies) {
    engine.applyRemoteChanges({update(0, line("Hi"))});
    EXPECT_EQ(row().contents, line("Hi"));
    EXPECT_EQ(row().version, 1);
}

TEST_F(RealtimeDocumentSyncEngineTest, GapsRaiseMissingVersions) {
    expectMissing({update(5, line("x"))}, 0, 4, 5);
    storeAt(4, line("Hello"));
    expectMissing({update(6, Delta().insert("a")), update(7, Delta().insert("b"))}, 4, 5, 2);
    expectMissing({update(4, Delta().insert("a")), update(6, Delta().insert("b"))}, 4, 5, 2);
    // An old update before a gap is dropped first; the gap still counts from the body's version.
    expectMissing({update(3, Delta().insert("a")), update(6, Delta().insert("b"))}, 4, 5, 2);
    EXPECT_EQ(row().version, 4);
}

TEST_F(RealtimeDocumentSyncEngineTest, OldAndRepeatedUpdatesAreDropped) {
    storeAt(4, line("Hello"));
    engine.applyRemoteChanges({update(3, Delta().insert("old")), update(4, Delta().insert("A")), update(4, Delta().insert("A")),
                               update(5, Delta().insert("B"))});
    EXPECT_EQ(row().contents, Delta().insert("BA").concat(line("Hello")));
    EXPECT_EQ(row().version, 6);
}

TEST_F(RealtimeDocumentSyncEngineTest, RemoteTextGoesFirstAndTheChangeInFlightIsRebased) {
    storeAt(0, line("x"));
    engine.pushLocalChange(Delta().insert("a", {{"node_id", "n1"}}), kDoc, {"typing"});
    pump();
    ASSERT_EQ(queue->jobs.size(), 1u);
    EXPECT_EQ(queue->jobs[0]->push.version, 0);
    engine.applyRemoteChanges({update(0, Delta().insert("b", {{"node_id", "n1"}}))});
    EXPECT_TRUE(row().contents.operations()[0].text.startsWith("bax"));
    // The change in flight now applies after the remote text, as the server will rebase it.
    EXPECT_EQ(row().changesBeingCurrentlyPushed, Delta().retain(1).insert("a", {{"node_id", "n1"}}));
    EXPECT_EQ(row().version, 1);
}

TEST_F(RealtimeDocumentSyncEngineTest, ChangesDuringAPushQueueAsOne) {
    storeAt(2, line("abc"));
    engine.pushLocalChange(Delta().insert("1"), kDoc, {"typing"});
    engine.pushLocalChange(Delta().retain(1).insert("2"), kDoc, {"typing", "undo"});
    engine.pushLocalChange(Delta().retain(2).insert("3"), kDoc, {"undo"});
    pump();
    EXPECT_EQ(queue->jobs.size(), 1u);
    EXPECT_EQ(row().queuedChanges, Delta().retain(1).insert("23"));
    EXPECT_EQ(row().queuedChangesOrigins, (std::vector<QString>{"typing", "undo"}));
    EXPECT_EQ(row().contents.operations()[0].text, "123");
}

TEST_F(RealtimeDocumentSyncEngineTest, BothSidesConvergeWithChangesInFlightAndQueued) {
    const Delta base = DeltaDocumentNode::paragraph("n1", "hello world").delta();
    storeAt(0, base);
    const Delta p = Delta().retain(5).insert(",", {{"node_id", "n1"}});
    const Delta q = Delta().retain(6).remove(6).insert("there", {{"node_id", "n1"}});
    engine.pushLocalChange(p, kDoc, {"typing"});
    engine.pushLocalChange(q, kDoc, {"typing"});
    const Delta r = Delta().retain(6).insert("big ", {{"node_id", "n1"}});
    engine.applyRemoteChanges({update(0, r)});
    // The server applies r, then our rebased change in flight, then our rebased queued change.
    const Delta server = base.compose(r).compose(*row().changesBeingCurrentlyPushed).compose(*row().queuedChanges);
    EXPECT_EQ(row().contents, server);
}

TEST_F(RealtimeDocumentSyncEngineTest, InitialDocumentPushesAnEmptyChangeAtVersionZero) {
    engine.createInitialDocument(DocumentIdentifier::task("t9"), {"create"});
    pump();
    ASSERT_EQ(queue->jobs.size(), 1u);
    EXPECT_EQ(queue->jobs[0]->push.version, 0);
    EXPECT_TRUE(queue->jobs[0]->push.change.isEmpty());
    EXPECT_EQ(persistence->get(DocumentIdentifier::task("t9"))->changesBeingCurrentlyPushed, Delta());
}

// A body started a second time (its first push answered, or still in flight with an edit queued
// behind it) keeps what it holds: its versions go on from the server's, so later pushes fit.
TEST_F(RealtimeDocumentSyncEngineTest, StartingABodyThatExistsKeepsItsContentsVersionAndPendingChanges) {
    engine.createInitialDocument(kDoc, {"create"});
    engine.pushLocalChange(line("Milk"), kDoc, {"typing"});
    pump();
    const PersistedDeltaDocument inFlight = row();
    ASSERT_EQ(queue->jobs.size(), 1u);
    ASSERT_TRUE(inFlight.queuedChanges);
    engine.createInitialDocument(kDoc, {"create"});
    pump();
    EXPECT_EQ(row(), inFlight);
    EXPECT_EQ(queue->jobs.size(), 1u);

    storeAt(3, line("Milk"));
    engine.createInitialDocument(kDoc, {"create"});
    pump();
    EXPECT_EQ(row().version, 3);
    EXPECT_EQ(row().contents, line("Milk"));
    EXPECT_FALSE(row().changesBeingCurrentlyPushed);
    EXPECT_EQ(queue->jobs.size(), 1u);
    // Stored again, the body reads the same from the file.
    EXPECT_EQ(*await(repository->get(kDoc)), row());
}

TEST_F(RealtimeDocumentSyncEngineTest, ObserversAndPatches) {
    storeAt(1, line("abc"));
    auto observer = std::make_shared<RecordingObserver>();
    await(engine.attachObserver(kDoc, observer));
    await(engine.attachObserver(kDoc, observer));
    EXPECT_EQ(observer->calls.size(), 2u);  // replaced twice, listed once
    await(engine.patchDocument(kDoc, {"patch"}, [](Delta d) -> QCoro::Task<Delta> { co_return d; }));
    EXPECT_EQ(observer->calls.size(), 2u);
    EXPECT_TRUE(queue->jobs.empty());
    engine.applyRemoteChanges({update(1, Delta().insert("z", {{"node_id", "n1"}}))});
    EXPECT_EQ(observer->calls.size(), 3u);
    engine.detachObserver(kDoc, observer);
    engine.applyRemoteChanges({update(2, Delta().insert("y", {{"node_id", "n1"}}))});
    EXPECT_EQ(observer->calls.size(), 3u);
}

TEST_F(RealtimeDocumentSyncEngineTest, APatchLandsPastChangesMadeWhileItRan) {
    storeAt(1, DeltaDocumentNode::paragraph("n1", "cat").delta());
    kit::Completer<Delta> answer;
    Delta seen;
    auto patching = engine.patchDocument(kDoc, {"patch"}, [&](Delta d) -> QCoro::Task<Delta> {
        seen = d;
        co_return co_await answer.future();
    });
    // Meanwhile a remote change puts text in front.
    engine.applyRemoteChanges({update(1, Delta().insert("big ", {{"node_id", "n1"}}))});
    // The patch appends "s" to the copy it was given.
    answer.complete(seen.compose(Delta().retain(3).insert("s", {{"node_id", "n1"}})));
    await(std::move(patching));
    EXPECT_EQ(row().contents, DeltaDocumentNode::paragraph("n1", "big cats").delta());
}


// A task or list the file holds without a body (its row came after the start's empty bodies were
// made): it shows empty, and a change to it first makes the empty body a start would make, then
// goes out from version 0 and is stored. A body of no task or list in the file is still refused.
TEST_F(RealtimeDocumentSyncEngineTest, AChangeToATaskOrListWithoutABodyStartsItsBodyFirst) {
    database->sql().executeScript(QStringLiteral(R"sql(
INSERT INTO tasks (id, sequence_id, author_id, title, inception_at, updated_at) VALUES ('t1', NULL, 'u1', 'first', '2024-01-01T00:00:00.000Z', 'x');
INSERT INTO documents (id, sequence_id, title, owner_id, owner_type, author_id, created_at, updated_at, emoji) VALUES
 ('d1', NULL, 'groceries', 'u1', 'account', 'u1', '2024-01-01T00:00:00.000Z', '2024-01-01T00:00:00.000Z', 'g');
)sql"));
    ZynRealtimeDocumentSyncEngine withFile{persistence, queue, [](DeltaDocumentPush push) { return std::make_shared<RecordedPush>(std::move(push)); },
                                           nullptr, nullptr, database.get()};
    for (const auto& body : {DocumentIdentifier::task("t1"), DocumentIdentifier::document("d1")}) {
        SCOPED_TRACE(body.toString().toStdString());
        auto observer = std::make_shared<RecordingObserver>();
        await(withFile.attachObserver(body, observer));
        EXPECT_EQ(observer->calls, QStringList{"replaced " + Delta().toString()});
        const std::size_t jobs = queue->jobs.size();
        await(withFile.pushLocalChange(line("Milk"), body, {"typing"}));
        pump();
        ASSERT_EQ(queue->jobs.size(), jobs + 1);
        EXPECT_EQ(queue->jobs.back()->push.version, 0);
        EXPECT_EQ(queue->jobs.back()->push.change, line("Milk"));
        const auto stored = await(repository->get(body));
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->contents, line("Milk"));
        EXPECT_EQ(stored->version, 0);
        EXPECT_FALSE(stored->lastUpdated);
        EXPECT_EQ(stored->changesBeingCurrentlyPushed, line("Milk"));
    }
    const auto nowhere = DocumentIdentifier::task("gone");
    auto observer = std::make_shared<RecordingObserver>();
    await(withFile.attachObserver(nowhere, observer));
    EXPECT_TRUE(observer->calls.isEmpty());
    EXPECT_THROW(await(withFile.pushLocalChange(line("Milk"), nowhere, {"typing"})), kit::StateError);
    EXPECT_FALSE(await(repository->get(nowhere)));
    EXPECT_EQ(queue->jobs.size(), 2u);
}
// Where line `index` of a body ends: the position of its closing "\n" (or embed).
qsizetype endOfLine(const Delta& body, int index) {
    qsizetype position = 0;
    int line = 0;
    for (const auto& op : body.operations()) {
        if (DeltaDocument::isEmbedOrEndOfANode(op) && line++ == index) return position + op.length() - 1;
        position += op.length();
    }
    return -1;
}

// A key typed behind the change in flight is stored as that change appended to the body's row,
// not as the whole body again; a fresh read of the store gives the cached body, with its queued
// changes and their origins, after every step: keys, Enter, a delete across lines, a sublist line
// added and removed (those write the whole row: its links change), a remote change, an answer, a
// quiet time. Every whole write takes the appended changes out.
TEST_F(RealtimeDocumentSyncEngineTest, KeysTypedBehindTheChangeInFlightAreAppendedToTheRowAndReadBackWithIt) {
    Delta body;
    constexpr int kLines = 2000;
    for (int i = 0; i < kLines; ++i) DeltaDocumentNode::paragraph(QStringLiteral("n%1").arg(i), QStringLiteral("line %1").arg(i)).insertTo(body);
    storeAt(3, body);
    auto& sql = database->sql();
    sql.executeScript(QStringLiteral(R"sql(
CREATE TABLE body_writes (n INTEGER);
CREATE TRIGGER body_updated AFTER UPDATE ON delta_documents BEGIN INSERT INTO body_writes VALUES (1); END;
CREATE TRIGGER body_inserted AFTER INSERT ON delta_documents BEGIN INSERT INTO body_writes VALUES (1); END;
)sql"));
    const auto count = [&](const char* table) { return sql.select(QStringLiteral("SELECT count(*) AS n FROM %1").arg(QLatin1String(table))).front().integer("n"); };
    const auto lastLineEnd = [&] { return endOfLine(row().contents, kLines - 1); };
    const auto typeAt = [&](qsizetype at, const char* text, QSet<QString> origins = {"typing"}) {
        await(engine.pushLocalChange(Delta().retain(at).insert(QString::fromLatin1(text)), kDoc, std::move(origins)));
        pump();
    };
    // What a fresh start reads from the file, and the row as the file holds it (nothing composed).
    const auto readBack = [&] {
        DeltaDocumentPersistence fresh(repository, nullptr);
        await(fresh.preload(kDoc));
        return *fresh.get(kDoc);
    };
    const auto storedRow = [&] {
        return PersistedDeltaDocument::fromRow(sql.select(QStringLiteral("SELECT * FROM delta_documents WHERE parent_id = ?1"), {kDoc.id()}).front());
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        bool appended;
    };
    const std::vector<Step> steps{
        {"the first key, sent: the whole row with its job", [&] { typeAt(lastLineEnd(), "a"); }, false},
        {"a key behind it", [&] { typeAt(lastLineEnd(), "b"); }, true},
        {"another, with another origin", [&] { typeAt(lastLineEnd(), "c", {"undo", "typing"}); }, true},
        {"Enter in line 10", [&] {
             await(engine.pushLocalChange(Delta().retain(endOfLine(row().contents, 10)).insert("\n", {{"node_id", "new-1"}}), kDoc, {"typing"}));
             pump();
         }, true},
        {"a delete across lines 5 and 6", [&] {
             const qsizetype from = endOfLine(row().contents, 5) - 2;
             await(engine.pushLocalChange(Delta().retain(from).remove(5), kDoc, {"typing"}));
             pump();
         }, true},
        {"a sublist line added", [&] {
             const qsizetype at = endOfLine(row().contents, 19) + 1;
             await(engine.pushLocalChange(Delta().retain(at).concat(DeltaDocumentNode::sublist("s-1", "sub-1").delta()), kDoc, {"typing"}));
             pump();
         }, false},
        {"a key after it", [&] { typeAt(lastLineEnd(), "d"); }, true},
        {"a remote change", [&] {
             engine.applyRemoteChanges({update(3, Delta().insert("R"))});
             pump();
         }, false},
        {"a key after the remote change", [&] { typeAt(lastLineEnd(), "e"); }, true},
        {"the push answered: the queued changes in flight", [&] {
             DeltaDocumentFields fields;
             fields.version = IpcOptional<std::int64_t>::of(5);
             fields.changesBeingCurrentlyPushed = IpcOptional<Delta>::of(std::nullopt);
             persistence->update(kDoc, std::move(fields));
             ASSERT_TRUE(promoteQueuedChanges(*persistence, kDoc, 5, std::nullopt));
             pump();
         }, false},
        {"a key behind the new change in flight", [&] { typeAt(lastLineEnd(), "f"); }, true},
        {"the sublist line removed", [&] {
             const qsizetype at = endOfLine(row().contents, 20);
             await(engine.pushLocalChange(Delta().retain(at).remove(1), kDoc, {"typing"}));
             pump();
         }, false},
        {"two keys more", [&] {
             typeAt(lastLineEnd(), "g");
             typeAt(lastLineEnd(), "h", {"voice"});
         }, true},
    };
    std::int64_t appendedBefore = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const std::int64_t writesBefore = count("body_writes");
        step.act();
        const std::int64_t appended = count("delta_document_appended_changes");
        if (step.appended) {
            EXPECT_GT(appended, appendedBefore);
            EXPECT_EQ(count("body_writes"), writesBefore) << "the whole row was written again";
        } else {
            EXPECT_EQ(appended, 0);
            EXPECT_GT(count("body_writes"), writesBefore);
        }
        appendedBefore = appended;
        EXPECT_EQ(readBack(), row());
        EXPECT_EQ(await(repository->getAll()), std::vector<PersistedDeltaDocument>{row()});
    }
    EXPECT_EQ(row().queuedChangesOrigins, (std::vector<QString>{"typing", "voice"}));
    EXPECT_EQ(queue->jobs.size(), 1u);
    // A quiet time after the last key writes the whole row, which takes the appended ones out.
    elapse(std::chrono::seconds(3));
    EXPECT_EQ(count("delta_document_appended_changes"), 0);
    EXPECT_EQ(storedRow(), row());
}

// A write of the body that joined a transaction which then rolled back (a catch-up's, say) is
// lost from the file while the cache keeps it: the body is marked behind, so the next key is
// stored with the whole row instead of appended to a row the file no longer holds.
TEST_F(RealtimeDocumentSyncEngineTest, AWriteARolledBackTransactionTookBackMakesTheNextKeyWriteTheWholeRow) {
    const Delta body = DeltaDocumentNode::paragraph("n1", "hello").delta();
    storeAt(3, body);
    await(engine.pushLocalChange(Delta().retain(5).insert("!"), kDoc, {"typing"}));
    pump();
    ASSERT_TRUE(row().changesBeingCurrentlyPushed);
    const auto readBack = [&] {
        DeltaDocumentPersistence fresh(repository, nullptr);
        await(fresh.preload(kDoc));
        return *fresh.get(kDoc);
    };
    ASSERT_EQ(readBack(), row());
    auto failing = waitFor(database->sql().awaitingTransaction([&]() -> QCoro::Task<> {
        engine.applyRemoteChanges({update(3, Delta().insert("R"))});
        throw kit::StateError(QStringLiteral("the catch-up failed"));
        co_return;
    }));
    pump();
    ASSERT_TRUE(*failing.done);
    ASSERT_TRUE(*failing.error);
    EXPECT_TRUE(persistence->isBehindTheCache(kDoc));
    EXPECT_NE(readBack(), row());
    await(engine.pushLocalChange(Delta().retain(7).insert("?"), kDoc, {"typing"}));
    pump();
    EXPECT_EQ(database->sql().select(QStringLiteral("SELECT count(*) AS n FROM delta_document_appended_changes")).front().integer("n"), 0);
    EXPECT_EQ(readBack(), row());
    EXPECT_FALSE(persistence->isBehindTheCache(kDoc));
}

}  // namespace
}  // namespace quillane::testing
