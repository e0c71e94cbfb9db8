// The sync engine over the IPC: windows' proxies against the server engine's real engine on a
// real database.
#include "ui/quillane/business_logic/delta_documents/delta_document_persistence.h"
#include "ui/quillane/business_logic/delta_documents/ipc_realtime_document_sync_engine.h"
#include "ui/quillane/business_logic/delta_documents/tests/delta_documents_test_support.h"
#include "ui/quillane/business_logic/delta_documents/zyn_realtime_document_sync_engine.h"
#include "ui/quillane/business_logic/document/utils/delta_document.h"

namespace quillane::testing {
namespace {

using kit::Delta;
using Node = DeltaDocumentNode;

class RealtimeDocumentSyncEngineIpcTest : public DeltaDocumentsFixture {
protected:
    static DeltaDocumentUpdate update(const DocumentIdentifier& identifier, std::int64_t version, Delta change) {
        return updateOf(identifier, version, std::move(change));
    }
    void store(const DocumentIdentifier& identifier, const Delta& contents) {
        await(persistence->preload(identifier));
        persistence->insert(identifier, contents, std::nullopt, 1);
        pump();
    }

    std::shared_ptr<DeltaDocumentPersistence> persistence = std::make_shared<DeltaDocumentPersistence>(repository, nullptr);
    std::shared_ptr<RecordingPushQueue> queue = std::make_shared<RecordingPushQueue>();
    std::shared_ptr<ZynRealtimeDocumentSyncEngine> engine = std::make_shared<ZynRealtimeDocumentSyncEngine>(
        persistence, queue, [](DeltaDocumentPush push) { return std::make_shared<RecordedPush>(std::move(push)); }, nullptr);
    IpcRealtimeDocumentSyncEngineHandler handler{*server_, [this] { return std::static_pointer_cast<RealtimeDocumentSyncEngine>(engine); }};
    const DocumentIdentifier list = DocumentIdentifier::document("list-1");
};

TEST_F(RealtimeDocumentSyncEngineIpcTest, EachWindowsObserversHearEveryChangeOnce) {
    store(list, Node::paragraph("n", "ab").delta());
    IpcRealtimeDocumentSyncEngine first(startClient());
    IpcRealtimeDocumentSyncEngine second(startClient());
    auto a = std::make_shared<RecordingObserver>();
    auto b = std::make_shared<RecordingObserver>();
    await(first.attachObserver(list, a));
    // One object attached twice: two ids, two forwarders.
    await(second.attachObserver(list, b));
    await(second.attachObserver(list, b));
    pump();
    const QString replaced = "replaced " + Node::paragraph("n", "ab").delta().toString();
    EXPECT_EQ(a->calls, QStringList{replaced});
    EXPECT_EQ(b->calls, (QStringList{replaced, replaced}));

    engine->applyRemoteChanges({update(list, 1, Delta().insert("x"))});
    pump();
    const QString changed = "changed " + Delta().insert("x").toString();
    EXPECT_EQ(a->calls.last(), changed);
    EXPECT_EQ(b->calls.mid(2), (QStringList{changed, changed}));

    // A detach removes the first id of the object; an observer never attached is refused.
    second.detachObserver(list, b);
    EXPECT_THROW(first.detachObserver(list, b), kit::ArgumentError);
    pump();
    engine->applyRemoteChanges({update(list, 2, Delta().insert("y"))});
    pump();
    EXPECT_EQ(b->calls.size(), 5);
    EXPECT_EQ(a->calls.size(), 3);
}

// Two windows of one device on one body: what one types reaches the other at once, as a change,
// and not the window that typed it; a change the other made before it took that in is rebased
// past it, and the first window hears it in the body's terms.
TEST_F(RealtimeDocumentSyncEngineIpcTest, AWindowsTypingReachesTheBodysOtherWindowsAtOnce) {
    store(list, Node::paragraph("n", "ab").delta());
    IpcRealtimeDocumentSyncEngine first(startClient());
    IpcRealtimeDocumentSyncEngine second(startClient());
    auto a = std::make_shared<RecordingObserver>();
    auto b = std::make_shared<RecordingObserver>();
    await(first.attachObserver(list, a));
    await(second.attachObserver(list, b));
    pump();
    ASSERT_EQ(a->calls.size(), 1);
    ASSERT_EQ(b->calls.size(), 1);
    const kit::DeltaAttributes n{{"node_id", "n"}};
    // Each window has taken in one notification: the body.
    await(first.pushObservedLocalChange(Delta().insert("1", n), list, {"typing"}, a, 1));
    pump();
    EXPECT_EQ(a->calls.size(), 1) << a->calls.join(" | ").toStdString();
    EXPECT_EQ(b->calls.mid(1), QStringList{"changed " + Delta().insert("1", n).toString()});
    // The second window typed at the body's end before it heard of "1".
    await(second.pushObservedLocalChange(Delta().retain(2).insert("2", n), list, {"typing"}, b, 1));
    pump();
    EXPECT_EQ(persistence->get(list)->contents, Node::paragraph("n", "1ab2").delta());
    EXPECT_EQ(a->calls.mid(1), QStringList{"changed " + Delta().retain(3).insert("2", n).toString()});
    EXPECT_EQ(b->calls.size(), 2) << b->calls.join(" | ").toStdString();
    // A change that names no observer (handed on again after a lost helper) is told to nobody.
    await(first.pushLocalChange(Delta().insert("0", n), list, {"typing"}));
    pump();
    EXPECT_EQ(persistence->get(list)->contents, Node::paragraph("n", "01ab2").delta());
    EXPECT_EQ(a->calls.size(), 2);
    EXPECT_EQ(b->calls.size(), 2);
}

TEST_F(RealtimeDocumentSyncEngineIpcTest, AWindowsPushAndPatchesRunAtTheServer) {
    const DocumentIdentifier notes = DocumentIdentifier::task("task-1");
    const DocumentIdentifier other = DocumentIdentifier::document("list-2");
    store(list, Node::paragraph("n", "one").delta());
    store(notes, Node::paragraph("n", "two").delta());
    store(other, Node::paragraph("n", "three").delta());
    IpcRealtimeDocumentSyncEngine window(startClient());

    await(window.pushLocalChange(Delta().insert("1 ", {{"node_id", "n"}}), list, {"typing"}));
    EXPECT_EQ(persistence->get(list)->contents, Node::paragraph("n", "1 one").delta());
    ASSERT_EQ(queue->jobs.size(), 1u);
    EXPECT_EQ(queue->jobs[0]->push.change, Delta().insert("1 ", {{"node_id", "n"}}));
    EXPECT_EQ(queue->retries.back(), (JobRetryOptions{8, 0.25}));

    // Each document's patch calls the window back once, with its own body.
    QStringList seen;
    await(window.patchDocuments({list, notes, other}, {"patch"}, [&](Delta old) -> QCoro::Task<Delta> {
        seen << DeltaDocument(old).asNodes().front().valueAsString();
        co_return old.compose(Delta().insert("- ", {{"node_id", "n"}}));
    }));
    seen.sort();
    EXPECT_EQ(seen, (QStringList{"1 one", "three", "two"}));
    EXPECT_EQ(persistence->get(notes)->contents, Node::paragraph("n", "- two").delta());
    EXPECT_EQ(persistence->get(other)->contents, Node::paragraph("n", "- three").delta());
}

// Keeps the deltas it is told.
class KeepingObserver final : public DeltaDocumentObserver {
public:
    std::vector<Delta> replaced, changed, rejected;
    void onDocumentReplaced(const Delta& contents) override { replaced.push_back(contents); }
    void onDocumentChanged(const Delta& change) override { changed.push_back(change); }
    void onPushedDocumentChangeRejected(const Delta& revertingChange) override { rejected.push_back(revertingChange); }
};

// A body travels to the window as its JSON text: a large body of every kind of line, with texts
// and attributes that need escapes, arrives operation for operation as the helper stores it, and
// so does a change made of the same texts.
TEST_F(RealtimeDocumentSyncEngineIpcTest, ABodySentAsTextArrivesAsStored) {
    const QString odd = QString::fromUtf8("quote \" backslash \\ tab\t cr\r bell\x07 \xF0\x9F\x98\x80 e\xCC\x81 \xE4\xB8\xAD \xD7\xA2\xD7\x91 ") +
                        QChar(0xD83D) + QStringLiteral(" / </script> \\u0041");
    Delta body;
    for (int i = 0; i < 6000; ++i) {
        const QString id = QStringLiteral("n\"%1\\").arg(i);
        const QString text = odd + QString::number(i);
        switch (i % 6) {
            case 0: Node::task(id, QStringLiteral("task-%1").arg(i), text).insertTo(body); break;
            case 1: Node::paragraph(id, text).insertTo(body); break;
            case 2: Node::header2(id, text).insertTo(body); break;
            case 3: Node::unorderedListItem(id, text).insertTo(body); break;
            case 4: Node::attachment(QStringLiteral("file-%1").arg(i), id).insertTo(body); break;
            default: Node::divider(i % 3, id, 1).insertTo(body); break;
        }
    }
    store(list, body);
    const Delta stored = persistence->get(list)->contents;
    ASSERT_EQ(stored.operations().size(), body.operations().size());

    IpcRealtimeDocumentSyncEngine window(startClient());
    auto observer = std::make_shared<KeepingObserver>();
    await(window.attachObserver(list, observer));
    pump();
    ASSERT_EQ(observer->replaced.size(), 1u);
    EXPECT_EQ(observer->replaced[0].operations(), stored.operations());
    const auto row = await(repository->get(list));
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(observer->replaced[0].operations(), row->contents.operations());

    const Delta change = Delta().retain(5).insert(odd, {{"node_id", odd.toStdString()}, {"bold", true}}).remove(3);
    engine->applyRemoteChanges({update(list, 1, change)});
    pump();
    ASSERT_EQ(observer->changed.size(), 1u);
    EXPECT_EQ(observer->changed[0].operations(), change.operations());
}

}  // namespace
}  // namespace quillane::testing
