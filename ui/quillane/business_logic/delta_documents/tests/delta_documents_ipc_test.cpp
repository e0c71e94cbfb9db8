// The repository over the IPC: a window's proxy against the server engine's wrapper.
#include "ui/quillane/business_logic/delta_documents/delta_documents_repository_with_events.h"
#include "ui/quillane/business_logic/delta_documents/ipc_delta_documents_repository.h"
#include "ui/quillane/business_logic/delta_documents/tests/delta_documents_test_support.h"
#include "ui/quillane/business_logic/document/utils/invalid_delta_document_error.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/shared_text_lists.h"

namespace quillane::testing {
namespace {

using Events = std::vector<DeltaDocumentsRepositoryEvent>;

// The tests write either through a window's client, which ends up at `events`, or straight to
// `repository`, which the wrapper sits on. Both reach the same rows, but the wrapper announces
// only writes made through itself, so the seeding below raises no list events.
class DeltaDocumentsIpcTest : public DeltaDocumentsFixture {
protected:
    std::shared_ptr<DeltaDocumentsRepositoryWithEvents> events = std::make_shared<DeltaDocumentsRepositoryWithEvents>(repository);
    // Declared after `events`, since members are built in the order they stand and destroyed in
    // reverse: the handler goes first, while the wrapper its lambda reads is still there. The cast
    // gives the lambda the interface pointer as its return type.
    IpcDeltaDocumentsRepositoryHandler handler{*server_, [this] { return std::static_pointer_cast<DeltaDocumentsRepository>(events); }};

    // task-0 to task-1999, of which task-7 and task-1999 have notes ("seven", "last"), and a task
    // outside them with its own.
    QStringList seedThousandsOfTasksNotes() {
        QStringList ids;
        for (int i = 0; i < 2000; ++i) ids << QStringLiteral("task-%1").arg(i);
        await(repository->insert(DocumentIdentifier::task("task-7"), note("seven"), std::nullopt, 0));
        await(repository->insert(DocumentIdentifier::task("task-1999"), note("last"), std::nullopt, 0));
        // This id is not in the returned list, so a watch result of two bodies shows that rows are
        // picked by the ids and not just by being task notes.
        await(repository->insert(DocumentIdentifier::task("elsewhere"), note("not asked"), std::nullopt, 0));
        return ids;
    }
    // The node id is the same for each note, so two notes are equal exactly when their texts are.
    // The "same body written again" step depends on this.
    static kit::Delta note(const QString& text) { return bodyOf({DeltaDocumentNode::paragraph("n", text)}); }
};

TEST_F(DeltaDocumentsIpcTest, AWindowWritesAndReadsTheServersBodies) {
    EngineContext& window = startClient();
    IpcDeltaDocumentsRepository client(window);
    std::vector<Events> batches;
    const auto listening = client.watchEvents().listen([&](const Events& batch) { batches.push_back(batch); });
    // Pumped before the first write so that the subscription is in place at the server when the
    // insert is announced.
    pump();

    const auto list = DocumentIdentifier::document("list-1");
    EXPECT_EQ(await(client.get(list)), std::nullopt);
    EXPECT_EQ(await(client.getLatestUpdatedTimestamp()), std::nullopt);
    // After the version come the changes being pushed, the queued changes and their origins. Only
    // the middle one is given here, and it must come back as `queuedChanges`.
    await(client.insert(list, listWithSublists({"A", "B"}), std::nullopt, 3, std::nullopt, kit::Delta().insert("q"), std::nullopt));
    pump();
    // Creating a list that already has sublists gives one batch holding both events, the creation
    // first, and not two batches.
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0], (Events{DeltaDocumentsRepositoryEventDocumentCreated{"list-1"},
                                  DeltaDocumentsRepositoryEventSublistsChanged{"list-1", {"A", "B"}}}));
    const auto row = await(client.get(list));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->version, 3);
    EXPECT_EQ(row->contents, listWithSublists({"A", "B"}));
    EXPECT_EQ(row->queuedChanges, kit::Delta().insert("q"));

    // All optionals absent: nothing changes.
    await(client.update(list, {}));
    // Compares the whole row with the one read before the update, so a change to any compared
    // field would show, not just to the contents.
    EXPECT_EQ(await(client.get(list)), row);
    EXPECT_EQ(await(client.getSublistIdsByDocumentIds()), (std::vector<std::pair<QString, QStringList>>{{"list-1", {"A", "B"}}}));
    EXPECT_EQ(await(client.getDeltaDocumentIds()), QStringList{"list-1"});

    // A duplicate node id fails with the invalid body's text, nothing stored.
    const auto other = DocumentIdentifier::document("list-2");
    // The third node repeats the first one's id with another node between them, so comparing
    // neighbours alone would not find it.
    const kit::Delta duplicate = bodyOf({DeltaDocumentNode::paragraph("x", "a"), DeltaDocumentNode::paragraph("y", "b"),
                                         DeltaDocumentNode::paragraph("x", "c")});
    try {
        await(client.insert(other, duplicate, std::nullopt, 0, std::nullopt, std::nullopt, std::nullopt));
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        // Only the text is checked, through std::exception: the test asks that the message
        // survives the way to the window, not that the error keeps its type.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("Invalid Delta document.")) << e.what();
    }
    EXPECT_EQ(await(client.get(other)), std::nullopt);

    await(client.deleteByIdentifier(list));
    EXPECT_EQ(await(client.get(list)), std::nullopt);
}

TEST_F(DeltaDocumentsIpcTest, AWindowsWatchOfThousandsOfTasksBodiesReadsThemAndSharesItsIdsWithTheOtherWatches) {
    EngineContext& window = startClient();
    IpcDeltaDocumentsRepository client(window);
    const QStringList ids = seedThousandsOfTasksNotes();
    // Done before counting so that `before` is a steady base. A leftover list dropped while the
    // watch runs would otherwise shift the later counts.
    releaseUnheldTextLists();
    const int before = keptTextLists();
    std::vector<BulkTaskData<PersistedDeltaDocument>> seen;
    auto watch = client.watchTaskDeltaDocumentsByTaskIds(ids).listen([&](const auto& data) { seen.push_back(data); });
    pump();
    ASSERT_FALSE(seen.empty());
    const auto& bodies = seen.back().dataByTaskId;
    // Tasks without a body are left out of the map, not given an empty one: 2000 ids asked, 2
    // entries back.
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies.at("task-7").contents, note("seven"));
    EXPECT_EQ(bodies.at("task-1999").contents, note("last"));
    // The server's watch holds the ids in the one copy that the page's other watches over the
    // same ids read theirs into, until it ends.
    EXPECT_EQ(keptTextLists(), before + 1);
    // The pump after cancelling lets the end of the watch reach the server; only then is its hold
    // on the ids gone and the count back at the start.
    watch.cancel();
    pump();
    EXPECT_EQ(keptTextLists(), before);
}

// The server's watch runs again at each write of one of its tasks' bodies; a window hears of it
// only when what it would get differs from what it got last.
TEST_F(DeltaDocumentsIpcTest, AWindowsWatchOfThousandsOfTasksBodiesGetsAValueOnlyWhenItsBodiesChanged) {
    EngineContext& window = startClient();
    IpcDeltaDocumentsRepository client(window);
    const QStringList ids = seedThousandsOfTasksNotes();
    const auto seven = DocumentIdentifier::task("task-7");
    std::vector<BulkTaskData<PersistedDeltaDocument>> seen;
    auto watch = client.watchTaskDeltaDocumentsByTaskIds(ids).listen([&](const auto& data) { seen.push_back(data); });
    pump();
    // Listening alone brings the first value, before any write. The steps below count from this
    // one.
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_EQ(seen[0].dataByTaskId.size(), 2u);

    // `heard` tells whether the write must bring a value. The last two fields are what the latest
    // value must say of task-7, whether it came from this write or an earlier one.
    struct Write {
        const char* what;
        std::function<void()> write;
        bool heard;
        QString sevensText;
        std::int64_t sevensVersion;
    };
    // The order matters, as each step starts from the rows the previous ones left. `seen` goes 1,
    // 1, 1, 2, 3, 3, 4: a new text or a new version counts as a change, a repeat of either does
    // not.
    const std::vector<Write> writes{
        {"the same body written again", [&] { await(repository->insert(seven, note("seven"), std::nullopt, 0)); }, false, "seven", 0},
        {"a body outside the watch", [&] { await(repository->insert(DocumentIdentifier::task("elsewhere"), note("other"), std::nullopt, 0)); },
         false, "seven", 0},
        {"a new text", [&] { await(repository->insert(seven, note("seven!"), std::nullopt, 0)); }, true, "seven!", 0},
        {"the same text at a new version", [&] { await(repository->update(seven, {.version = IpcOptional<std::int64_t>::of(1)})); }, true, "seven!", 1},
        {"that version written again", [&] { await(repository->update(seven, {.version = IpcOptional<std::int64_t>::of(1)})); }, false, "seven!", 1},
        {"a body of another watched task", [&] { await(repository->insert(DocumentIdentifier::task("task-3"), note("three"), std::nullopt, 0)); },
         true, "seven!", 1},
    };
    for (const Write& step : writes) {
        SCOPED_TRACE(step.what);
        const std::size_t before = seen.size();
        step.write();
        pump();
        ASSERT_EQ(seen.size(), before + (step.heard ? 1 : 0));
        // Taken afresh in each round: a push_back on `seen` may move its elements, which would
        // leave a reference from an earlier round dangling.
        const auto& bodies = seen.back().dataByTaskId;
        EXPECT_EQ(bodies.at("task-7").contents, note(step.sevensText));
        EXPECT_EQ(bodies.at("task-7").version, step.sevensVersion);
        EXPECT_EQ(bodies.at("task-1999").contents, note("last"));
    }
    // task-3 had no body at the start and now joins task-7 and task-1999.
    EXPECT_EQ(seen.back().dataByTaskId.size(), 3u);
}

TEST_F(DeltaDocumentsIpcTest, UnknownNamesAreRefused) {
    EngineContext& window = startClient();
    // The channel is used without the proxy so that names the proxy does not offer can be sent to
    // the handler.
    ClientMethodChannel raw(window, kDeltaDocumentsRepositoryChannel);
    std::vector<QString> errors;
    // A refused stream reports through the error callback once messages are pumped, whereas the
    // refused method call further down throws out of await. Hence the two ways of checking.
    const auto bad = raw.receiveBroadcastStream("watchEverything").listen([](const IpcValue&) {}, [&](std::exception_ptr e) {
        errors.push_back(kit::describeException(e));
    });
    pump();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].contains("Cannot register event sink handler!")) << errors[0].toStdString();
    try {
        await(raw.invokeMethod("getEverything"));
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("Unknown method call.")) << e.what();
    }
}

}  // namespace
}  // namespace quillane::testing
