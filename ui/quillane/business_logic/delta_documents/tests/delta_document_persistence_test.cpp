// The engine's cache of bodies in front of a repository.
#include "ui/quillane/business_logic/delta_documents/delta_document_persistence.h"
#include "ui/quillane/business_logic/delta_documents/tests/delta_documents_test_support.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"

namespace quillane::testing {
namespace {

// Passes everything to the database repository, except that the next updates can be made to
// fail after they were handed on.
class FlakyRepository final : public DelegatingDeltaDocumentsRepository {
public:
    using DelegatingDeltaDocumentsRepository::DelegatingDeltaDocumentsRepository;
    // Each failed update takes one off the count; at 0 updates reach the wrapped repository again.
    // Inserts and reads are not affected.
    int failNextUpdates = 0;
    std::vector<DeltaDocumentFields> updates;

    QCoro::Task<> update(DocumentIdentifier i, DeltaDocumentFields f) override {
        updates.push_back(f);
        if (failNextUpdates > 0) {
            --failNextUpdates;
            // Thrown before the wrapped repository is called, so the database row keeps its former
            // values.
            throw kit::StateError(QStringLiteral("disk full"));
        }
        co_await inner_->update(i, f);
    }
};

// Writes go through flaky, while the tests check the outcome through the fixture's own repository,
// which shows what the database really holds.
class DeltaDocumentPersistenceTest : public DeltaDocumentsFixture {
protected:
    std::shared_ptr<RecordingErrorReportingService> errors = std::make_shared<RecordingErrorReportingService>();
    std::shared_ptr<FlakyRepository> flaky = std::make_shared<FlakyRepository>(repository);
    // Declared last because members are initialised in declaration order and this one is built
    // from the two above.
    DeltaDocumentPersistence persistence{flaky, errors};
};

TEST_F(DeltaDocumentPersistenceTest, AbsentBodyIsPreloadedAndCannotBeUpdated) {
    // Three states are told apart: a body not loaded yet makes get throw, one loaded and found
    // absent gives nullopt, and a present one gives its row.
    EXPECT_THROW((void)persistence.get(kTask), kit::StateError);
    await(persistence.preload(kTask));
    EXPECT_TRUE(persistence.isPreloaded(kTask));
    EXPECT_EQ(persistence.get(kTask), std::nullopt);
    try {
        // The error comes out of the call itself, with nothing awaited or pumped. The try block is
        // there because the message is checked as well as the type.
        persistence.update(kTask, {});
        ADD_FAILURE() << "no error";
    } catch (const kit::StateError& e) {
        EXPECT_EQ(e.message(), "A document with this identifier does not exist.");
    }
}

TEST_F(DeltaDocumentPersistenceTest, InsertIsReadBackAtOnceAndReachesTheStore) {
    const kit::Delta body = bodyOf({DeltaDocumentNode::paragraph("n", "Note")});
    persistence.insert(kTask, body, std::nullopt, 2);
    EXPECT_TRUE(persistence.isPreloaded(kTask));
    // Read before any pump, so this comes from the cache; the write to the database is only sure
    // to have run after the pump below.
    EXPECT_EQ(persistence.get(kTask)->contents, body);
    pump();
    EXPECT_EQ(await(repository->get(kTask))->version, 2);
    // A second insert replaces the body and is reported.
    persistence.insert(kTask, body, std::nullopt, 3);
    // Exactly one report also proves that the first insert made none. ASSERT stops the test here,
    // since the next lines index reports[0].
    ASSERT_EQ(errors->reports.size(), 1u);
    EXPECT_TRUE(errors->reports[0].exception.contains("exists. Existing document will be replaced.\npersistedVersion: 2, newVersion: 3."))
        << errors->reports[0].exception.toStdString();
    EXPECT_EQ(errors->reports[0].fingerprint,
              (QStringList{"DeltaDocumentPersistence", "insert", "replacing existing document"}));
}

TEST_F(DeltaDocumentPersistenceTest, ALostWriteIsReportedAndTheNextUpdateRewritesTheRow) {
    persistence.insert(kTask, bodyOf({DeltaDocumentNode::paragraph("n", "One")}), std::nullopt, 1);
    // Puts the row in the database with "One" at version 1 before the failure is armed, so that
    // the lost update has an older row to leave behind.
    pump();
    flaky->failNextUpdates = 1;
    DeltaDocumentFields first;
    first.contents = IpcOptional<kit::Delta>::of(bodyOf({DeltaDocumentNode::paragraph("n", "Two")}));
    first.version = IpcOptional<std::int64_t>::of(2);
    persistence.update(kTask, first);
    pump();
    // The cache now holds "Two" at version 2 while the database still has "One" at version 1.
    EXPECT_TRUE(persistence.isBehindTheCache(kTask));
    ASSERT_FALSE(errors->reports.empty());
    EXPECT_TRUE(errors->reports.back().exception.contains("disk full"));

    // The next change touches only the queued changes, yet the store gets the whole row.
    DeltaDocumentFields second;
    // Contents and version stay unset in this update. If only the fields named here were written,
    // the row would end with the new queue but still "One" at version 1.
    second.queuedChanges = IpcOptional<kit::Delta>::of(kit::Delta().insert("q"));
    persistence.update(kTask, second);
    pump();
    EXPECT_FALSE(persistence.isBehindTheCache(kTask));
    const auto stored = await(repository->get(kTask));
    EXPECT_EQ(stored->contents, bodyOf({DeltaDocumentNode::paragraph("n", "Two")}));
    EXPECT_EQ(stored->version, 2);
    EXPECT_EQ(stored->queuedChanges, kit::Delta().insert("q"));
    EXPECT_EQ(*stored, *persistence.get(kTask));
}

TEST_F(DeltaDocumentPersistenceTest, InitialBodiesKeepAbsentEntries) {
    // Written by plain SQL, so the list exists while no body for it does.
    database->sql().execute(
        "INSERT INTO documents (id, title, author_id, created_at, updated_at, emoji) VALUES ('l1', 'L', 'u', '2024-01-01T00:00:00.000Z', "
        "'2024-01-01T00:00:00.000Z', '')");
    // Done before the initial bodies are made, so the cache already holds the answer "absent" for
    // this list.
    await(persistence.preload(DocumentIdentifier::document("l1")));
    // The result is the number of bodies made: 1 for "l1", then 0 on the second call because the
    // store has its body by then.
    EXPECT_EQ(await(persistence.createInitialDeltaDocuments()), 1);
    EXPECT_EQ(persistence.get(DocumentIdentifier::document("l1")), std::nullopt);  // "absent" stays
    EXPECT_EQ(await(persistence.createInitialDeltaDocuments()), 0);
}

// The empty bodies a catch-up makes for every task and list without one are stored, not kept in
// the cache: a body is read from the store when it is first used, empty at version 0.
TEST_F(DeltaDocumentPersistenceTest, InitialBodiesAreStoredAndReadWhenFirstUsed) {
    for (const char* id : {"l1", "l2", "l3"}) {
        database->sql().execute(QStringLiteral("INSERT INTO documents (id, title, author_id, created_at, updated_at, emoji) VALUES ('%1', 'L', "
                                               "'u', '2024-01-01T00:00:00.000Z', '2024-01-01T00:00:00.000Z', '')")
                                    .arg(QLatin1String(id)));
    }
    EXPECT_EQ(await(persistence.createInitialDeltaDocuments()), 3);
    // Still not preloaded although the rows were just made, so get would throw for them until
    // preload has run.
    for (const char* id : {"l1", "l2", "l3"}) EXPECT_FALSE(persistence.isPreloaded(DocumentIdentifier::document(id))) << id;
    const DocumentIdentifier second = DocumentIdentifier::document("l2");
    await(persistence.preload(second));
    ASSERT_TRUE(persistence.get(second));
    EXPECT_EQ(persistence.get(second)->version, 0);
    EXPECT_TRUE(persistence.get(second)->contents.isEmpty());
    // Used, the body takes an update like any other.
    persistence.update(second, DeltaDocumentFields{});
    pump();
    EXPECT_TRUE(errors->reports.empty());
}

}  // namespace
}  // namespace quillane::testing
