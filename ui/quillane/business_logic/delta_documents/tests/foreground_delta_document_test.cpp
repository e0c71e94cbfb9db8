// The live body behind an open editor, in a window engine: its sync engine and body cache are the
// window's proxies against the server engine's real engine on a real database, on the fake clock.
#include "ui/quillane/business_logic/delta_documents/foreground_delta_document.h"

#include "kit/async/behavior_subject.h"
#include "kit/async/completer.h"
#include "kit/json/json_parse.h"
#include "ui/quillane/business_logic/delta_documents/delta_document_persistence.h"
#include "ui/quillane/business_logic/delta_documents/ipc_delta_documents_repository.h"
#include "ui/quillane/business_logic/delta_documents/ipc_realtime_document_sync_engine.h"
#include "ui/quillane/business_logic/delta_documents/realtime_document_editor_controller.h"
#include "ui/quillane/business_logic/delta_documents/realtime_document_service.h"
#include "ui/quillane/business_logic/delta_documents/tests/channels_socket.h"
#include "ui/quillane/business_logic/delta_documents/tests/delta_documents_test_support.h"
#include "ui/quillane/business_logic/delta_documents/tests/editor_view.h"
#include "ui/quillane/business_logic/delta_documents/watch_present_users_in_document_use_case.h"
#include "ui/quillane/business_logic/users/users_repository.h"
#include "ui/quillane/business_logic/document/undo_redo/local_document_history.h"
#include "ui/quillane/business_logic/document/undo_redo/undo_redo_side_effect_resolver.h"
#include "ui/quillane/business_logic/document/utils/clean_delta_diff.h"

#include <algorithm>
#include <deque>
#include <map>

namespace quillane::testing {
namespace {

using kit::Delta;
using Node = DeltaDocumentNode;
using namespace std::chrono_literals;

const kit::DeltaAttributes kN{{"node_id", "n"}};

// A presence channel whose present users the test sets.
class PresenceChannel final : public QuillaneChannel {
public:
    explicit PresenceChannel(QString topic) : topic_(std::move(topic)) {}
    int joins = 0;
    int leaves = 0;
    kit::BehaviorSubject<std::vector<UserPresenceData>> present{std::vector<UserPresenceData>{}};

    const QString& topic() const override { return topic_; }
    QCoro::Task<kit::Json> join() override {
        ++joins;
        throw FailedToJoinChannelException(QuillaneChannelPushResponseTimeout{});
        co_return kit::Json();
    }
    QCoro::Task<> leave() override {
        ++leaves;
        co_return;
    }
    QCoro::Task<QuillaneChannelPushResponse> push(QString, kit::Json, std::optional<std::chrono::milliseconds>) override {
        co_return QuillaneChannelPushResponseTimeout{};
    }
    kit::Stream<kit::Json> watch(const QString&) override { return kit::Stream<kit::Json>::never(); }
    kit::Stream<std::vector<UserPresenceData>> watchUserPresences() override { return present.stream(); }

private:
    QString topic_;
};

class ForegroundDeltaDocumentTest : public DeltaDocumentsFixture {
protected:
    ForegroundDeltaDocumentTest() { store(kBody); }
    void TearDown() override {
        document->detach();
        pump();
    }

    void store(const Delta& contents, std::int64_t version = 1) {
        await(persistence->preload(list));
        persistence->insert(list, contents, std::nullopt, version);
        pump();
    }
    void open() {
        document->attach(list, editor, [this] { ++rejections; }, resolver, [this](const std::vector<User>& rows) {
            QStringList ids;
            for (const User& row : rows) ids << row.id;
            present.push_back(ids);
        });
        pump();
    }
    Waiting type(Delta change) { return editor->type(*document, std::move(change)); }
    Delta serverBody() { return persistence->get(list)->contents; }
    void expectConverged() {
        EXPECT_EQ(doc().fullDocument(), serverBody());
        EXPECT_EQ(editor->shown, doc().filteredDocument());
    }
    ForegroundDeltaDocument& doc() { return *document; }
    // The body open in a window engine of its own (its cache holding the body when `cached`).
    std::pair<std::shared_ptr<ForegroundDeltaDocument>, std::shared_ptr<EditorView>> openInANewWindow(bool cached) {
        EngineContext& context = startClient();
        auto cache = std::make_shared<DeltaDocumentPersistence>(std::make_shared<IpcDeltaDocumentsRepository>(context), nullptr);
        auto opened = std::make_shared<ForegroundDeltaDocument>(std::make_shared<IpcRealtimeDocumentSyncEngine>(context), service, cache, nullptr);
        auto view = std::make_shared<EditorView>();
        opened->attach(list, view, {}, resolver);
        pump();
        if (cached) await(cache->preload(list));
        return {opened, view};
    }

    const DocumentIdentifier list = DocumentIdentifier::document("list-1");
    const Delta kBody = Node::paragraph("n", "ab").delta();
    std::shared_ptr<DeltaDocumentPersistence> persistence = std::make_shared<DeltaDocumentPersistence>(repository, nullptr);
    std::shared_ptr<RecordingPushQueue> queue = std::make_shared<RecordingPushQueue>();
    std::shared_ptr<ZynRealtimeDocumentSyncEngine> engine = std::make_shared<ZynRealtimeDocumentSyncEngine>(
        persistence, queue, [](DeltaDocumentPush push) { return std::make_shared<RecordedPush>(std::move(push)); }, nullptr);
    IpcRealtimeDocumentSyncEngineHandler engineHandler{*server_, [this] { return std::static_pointer_cast<RealtimeDocumentSyncEngine>(engine); }};
    IpcDeltaDocumentsRepositoryHandler repositoryHandler{*server_, [this] { return std::static_pointer_cast<DeltaDocumentsRepository>(repository); }};

    EngineContext& window = startClient();
    std::shared_ptr<IpcRealtimeDocumentSyncEngine> windowEngine = std::make_shared<IpcRealtimeDocumentSyncEngine>(window);
    std::shared_ptr<DeltaDocumentPersistence> windowPersistence =
        std::make_shared<DeltaDocumentPersistence>(std::make_shared<IpcDeltaDocumentsRepository>(window), nullptr);
    std::map<QString, std::shared_ptr<PresenceChannel>> channels;
    std::shared_ptr<ChannelsSocket> socket = std::make_shared<ChannelsSocket>([this](const QString& topic) {
        return channels[topic] = std::make_shared<PresenceChannel>(topic);
    });
    std::shared_ptr<RealtimeDocumentService> service =
        std::make_shared<RealtimeDocumentService>(socket, [] { return std::shared_ptr<ZynBackend>(); });
    std::shared_ptr<const UndoRedoSideEffectResolver> resolver = std::make_shared<UndoRedoSideEffectResolver>(UndoRedoSideEffectCallbacks{
        [](const QSet<QString>&) {}, [](const QSet<QString>&, const QString&) {}, [](const TaskTitleUpdateData&) {},
        [](const QSet<QString>&) {}, [](const QSet<QString>&) {}, {}, {}, {}, {}});
    std::shared_ptr<EditorView> editor = std::make_shared<EditorView>();
    std::shared_ptr<ZynDatabaseUsersRepository> users = std::make_shared<ZynDatabaseUsersRepository>(*database);
    std::shared_ptr<ForegroundDeltaDocument> document = std::make_shared<ForegroundDeltaDocument>(
        windowEngine, service, windowPersistence, std::make_shared<WatchPresentUsersInDocumentUseCase>(users));
    int rejections = 0;
    std::vector<QStringList> present;
};

TEST_F(ForegroundDeltaDocumentTest, EachEditReachesTheHelperAsSoonAsItIsMade) {
    open();
    EXPECT_EQ(editor->shown, kBody);
    // No time passes: the edit is the helper's at once, so a window that ends now loses nothing.
    auto first = type(Delta().insert("1", kN));
    pump();
    EXPECT_EQ(serverBody(), Node::paragraph("n", "1ab").delta());
    EXPECT_TRUE(*first.done);
    EXPECT_FALSE(*first.error);
    ASSERT_EQ(queue->jobs.size(), 1u);
    EXPECT_EQ(queue->jobs[0]->push.change, Delta().insert("1", kN));
    EXPECT_EQ(queue->jobs[0]->push.origins, QStringList{"onLocalDocumentChanged"});

    // Edits made while the first is on its way to the server wait at the helper, as one change.
    auto second = type(Delta().retain(1).insert("2", kN));
    auto third = type(Delta().retain(2).insert("3", kN));
    pump();
    EXPECT_TRUE(*second.done && *third.done);
    EXPECT_EQ(serverBody(), Node::paragraph("n", "123ab").delta());
    EXPECT_EQ(queue->jobs.size(), 1u);
    EXPECT_EQ(persistence->get(list)->queuedChanges, Delta().retain(1).insert("23", kN));
    expectConverged();
}

TEST_F(ForegroundDeltaDocumentTest, ARemoteChangeMeetingPendingEditsComesFirstAtOnePosition) {
    open();
    type(Delta().insert("x", kN));
    engine->applyRemoteChanges({updateOf(list, 1, Delta().insert("y", kN))});
    pump();
    EXPECT_EQ(editor->shown, Node::paragraph("n", "yxab").delta());
    elapse(1000ms);
    EXPECT_EQ(serverBody(), Node::paragraph("n", "yxab").delta());
    expectConverged();
}

// The group leaves the window, and the server's notification leaves the server, at the same time:
// each side must rebase what it gets past what it has and the other had not seen.
TEST_F(ForegroundDeltaDocumentTest, AGroupAndARemoteChangeThatCrossEachOtherEndTheSameOnBothSides) {
    struct Case {
        const char* name;
        bool bodyCached;  // without it the group waits for the window's cache, else it is on its way
        bool replaced;    // the server sends a whole new body instead of a change
        bool grouped;     // it arrives within the edit's second, before the group leaves
    };
    const Delta replacement = Node::paragraph("n", "new").delta();
    for (const Case& c : {Case{"waiting, change", false, false, false}, Case{"on its way, change", true, false, false},
                          Case{"waiting, replacement", false, true, false}, Case{"on its way, replacement", true, true, false},
                          Case{"still grouped, replacement", true, true, true}}) {
        SCOPED_TRACE(c.name);
        store(kBody);
        queue->jobs.clear();
        // A window of its own each time.
        auto [opened, view] = openInANewWindow(c.bodyCached);

        view->type(*opened, Delta().insert("x", kN));
        clock_.elapse(c.grouped ? 500ms : 1000ms);
        if (c.replaced) {
            engine->onFullDocumentReceived(replacement, list, updateOf(list, 7, {}).timestamp, 7);
        } else {
            engine->applyRemoteChanges({updateOf(list, 1, Delta().insert("y", kN))});
        }
        pump();
        // Past the end of any group's second.
        clock_.elapse(1000ms);
        pump();

        EXPECT_EQ(serverBody(), c.replaced ? replacement : Node::paragraph("n", "yxab").delta());
        EXPECT_EQ(opened->fullDocument(), serverBody());
        EXPECT_EQ(view->shown, serverBody());
        // A change made on the replaced body is dropped on both sides.
        EXPECT_EQ(queue->jobs.size(), c.replaced ? 0u : 1u);
        opened->detach();
        pump();
    }
}

// The page closes while a group is on its way and a remote change crosses it: the edits still
// grouped go out at once as a second group, made on the first, and both must land where they
// were typed in the server's body, which took the remote change first.
TEST_F(ForegroundDeltaDocumentTest, GroupsOnTheirWayWhenThePageClosesLandWhereTheyWereTyped) {
    struct Case {
        const char* name;
        Delta second;  // the edit still grouped at the close, on "xab"
        const char* expected;
    };
    // The remote change puts "y" after "a"; the first group puts "x" in front.
    for (const Case& c : {Case{"after the remote insert", Delta().retain(3).insert("z", kN), "xaybz"},
                          Case{"between the first group and the remote insert", Delta().retain(1).insert("z", kN), "xzayb"}}) {
        SCOPED_TRACE(c.name);
        store(kBody);
        auto [opened, view] = openInANewWindow(true);

        view->type(*opened, Delta().insert("x", kN));
        // The first group leaves; the server changes the body before it arrives.
        clock_.elapse(1000ms);
        view->type(*opened, c.second);
        engine->applyRemoteChanges({updateOf(list, 1, Delta().retain(1).insert("y", kN))});
        opened->detach();
        pump();
        elapse(1000ms);

        EXPECT_EQ(serverBody(), Node::paragraph("n", c.expected).delta());
        EXPECT_EQ(queue->jobs.size(), 1u) << "the second group queues behind the first";
        queue->jobs.clear();
    }
}

TEST_F(ForegroundDeltaDocumentTest, AfterARejectionTheEditorShowsTheServersBodyAndTheNextEditGoesOutOnIt) {
    open();
    type(Delta().insert("x", kN));
    pump();
    ASSERT_EQ(queue->jobs.size(), 1u);
    type(Delta().retain(3).insert("z", kN));
    pump();
    EXPECT_EQ(editor->shown, Node::paragraph("n", "xabz").delta());
    EXPECT_EQ(serverBody(), Node::paragraph("n", "xabz").delta());

    // The server refused "x": the row goes back to the server's body, the queued "z" with it, and
    // the observers are told.
    const Delta held = serverBody();
    store(kBody);
    engine->notifyPushedChangeRejected(list, CleanDeltaDiff::diff(held, kBody));
    pump();
    EXPECT_EQ(rejections, 1);
    EXPECT_TRUE(doc().history()->undoStack().empty());
    EXPECT_EQ(editor->shown, kBody);
    expectConverged();

    type(Delta().insert("w", kN));
    pump();
    EXPECT_EQ(serverBody(), Node::paragraph("n", "wab").delta());
    expectConverged();
}

// The file as a helper that dies reaches it: once it is dead, nothing it still holds writes.
class StoreOfAHelperThatDies final : public DelegatingDeltaDocumentsRepository {
public:
    using DelegatingDeltaDocumentsRepository::DelegatingDeltaDocumentsRepository;
    bool dead = false;
    QCoro::Task<> insert(DocumentIdentifier i, kit::Delta c, std::optional<DateTime> l, std::int64_t v, std::optional<kit::Delta> p,
                         std::optional<kit::Delta> q, std::optional<std::vector<QString>> o) override {
        if (!dead) co_await inner_->insert(i, c, l, v, p, q, o);
    }
    QCoro::Task<> update(DocumentIdentifier i, DeltaDocumentFields f) override {
        if (!dead) co_await inner_->update(i, f);
    }
    QCoro::Task<> appendChange(DocumentIdentifier i, kit::Delta c, std::vector<QString> o) override {
        if (!dead) co_await inner_->appendChange(i, c, o);
    }
};

// A helper stands in for the one that dies: it stores what it takes, ids and all, in the file.
// Told to, it stores a change and never answers (it dies before its answer leaves), or dies
// before it takes the change in at all.
class DyingHelperEngine final : public RealtimeDocumentSyncEngine {
public:
    explicit DyingHelperEngine(std::shared_ptr<ZynRealtimeDocumentSyncEngine> engine) : engine_(std::move(engine)) {}
    enum class Next { answers, storesWithoutAnswering, neverTakesItIn };
    Next next = Next::answers;

    QCoro::Task<> attachObserver(DocumentIdentifier identifier, std::shared_ptr<DeltaDocumentObserver> observer) override {
        return engine_->attachObserver(std::move(identifier), std::move(observer));
    }
    void detachObserver(const DocumentIdentifier& identifier, const std::shared_ptr<DeltaDocumentObserver>& observer) override {
        engine_->detachObserver(identifier, observer);
    }
    QCoro::Task<> pushLocalChange(kit::Delta change, DocumentIdentifier identifier, QSet<QString> origins, JobRetryOptions retry) override {
        return engine_->pushLocalChange(std::move(change), std::move(identifier), std::move(origins), std::move(retry));
    }
    QCoro::Task<> pushNamedLocalChange(kit::Delta change, DocumentIdentifier identifier, QSet<QString> origins, QString changeId,
                                       JobRetryOptions retry) override {
        const Next now = next;
        if (now != Next::neverTakesItIn) {
            auto storing = engine_->pushNamedLocalChange(std::move(change), std::move(identifier), std::move(origins), std::move(changeId), std::move(retry));
            co_await std::move(storing);
        }
        if (now == Next::answers) co_return;
        auto never = dead_.emplace_back().future();
        co_await std::move(never);
    }
    void notifyPushedChangeRejected(const DocumentIdentifier& identifier, const kit::Delta& reverting) override {
        engine_->notifyPushedChangeRejected(identifier, reverting);
    }
    void onFullDocumentReceived(const kit::Delta& contents, const DocumentIdentifier& identifier, const DateTime& lastUpdated,
                                std::int64_t version) override {
        engine_->onFullDocumentReceived(contents, identifier, lastUpdated, version);
    }
    void applyRemoteChanges(const std::vector<DeltaDocumentUpdate>& updates) override { engine_->applyRemoteChanges(updates); }
    void createInitialDocument(DocumentIdentifier identifier, QSet<QString> origins) override {
        engine_->createInitialDocument(std::move(identifier), std::move(origins));
    }
    QCoro::Task<> patchDocument(DocumentIdentifier identifier, QSet<QString> origins, PatchFunction patch) override {
        return engine_->patchDocument(std::move(identifier), std::move(origins), std::move(patch));
    }
    QCoro::Task<> patchDocuments(std::vector<DocumentIdentifier> identifiers, QSet<QString> origins, PatchFunction patch) override {
        return engine_->patchDocuments(std::move(identifiers), std::move(origins), std::move(patch));
    }

private:
    std::shared_ptr<ZynRealtimeDocumentSyncEngine> engine_;
    // One answer that never comes per call.
    std::deque<kit::Completer<void>> dead_;
};

// Edits whose helper died before answering them are the window's until a helper has: the next
// helper gets each once, whether the one that died had stored it ("2") or not ("3"), and the
// editor keeps showing them all the while.
TEST_F(ForegroundDeltaDocumentTest, EditsADeadHelperNeverAnsweredReachTheNextHelperOnceEach) {
    std::vector<std::shared_ptr<StoreOfAHelperThatDies>> stores;
    const auto helper = [this, &stores] {
        auto cache = std::make_shared<DeltaDocumentPersistence>(stores.emplace_back(std::make_shared<StoreOfAHelperThatDies>(repository)), nullptr);
        auto zyn = std::make_shared<ZynRealtimeDocumentSyncEngine>(
            cache, queue, [](DeltaDocumentPush push) { return std::make_shared<RecordedPush>(std::move(push)); }, nullptr, nullptr,
            database.get());
        return std::make_pair(cache, std::make_shared<DyingHelperEngine>(zyn));
    };
    // What the file holds of the body: its row with the changes appended to it since it was
    // last written whole.
    const auto storedBody = [this] {
        const auto row = await(repository->get(list));
        return row ? row->contents : Delta();
    };
    killServer();
    pump();
    startServer();
    auto [firstCache, first] = helper();
    auto firstHandler = std::make_unique<IpcRealtimeDocumentSyncEngineHandler>(*server_, [first = first] { return std::static_pointer_cast<RealtimeDocumentSyncEngine>(first); });
    auto firstRepository = std::make_unique<IpcDeltaDocumentsRepositoryHandler>(
        *server_, [this] { return std::static_pointer_cast<DeltaDocumentsRepository>(repository); });
    elapse(2000ms);
    open();
    elapse(100ms);
    ASSERT_EQ(editor->shown, kBody);

    auto one = type(Delta().insert("1", kN));
    pump();
    ASSERT_TRUE(*one.done);
    first->next = DyingHelperEngine::Next::storesWithoutAnswering;
    auto two = type(Delta().retain(1).insert("2", kN));
    pump();
    first->next = DyingHelperEngine::Next::neverTakesItIn;
    auto three = type(Delta().retain(2).insert("3", kN));
    pump();
    EXPECT_EQ(storedBody(), Node::paragraph("n", "12ab").delta());
    EXPECT_FALSE(*two.done || *three.done) << (*three.error ? kit::describeException(*three.error).toStdString() : std::string());

    killServer();
    pump();
    firstHandler.reset();
    firstRepository.reset();
    stores.front()->dead = true;
    startServer();
    auto [nextCache, next] = helper();
    IpcRealtimeDocumentSyncEngineHandler nextHandler(*server_, [next = next] { return std::static_pointer_cast<RealtimeDocumentSyncEngine>(next); });
    IpcDeltaDocumentsRepositoryHandler nextRepository(*server_, [this] { return std::static_pointer_cast<DeltaDocumentsRepository>(repository); });
    elapse(2000ms);
    EXPECT_TRUE(*two.done && *three.done);
    EXPECT_FALSE(*two.error);
    EXPECT_FALSE(*three.error);
    EXPECT_EQ(storedBody(), Node::paragraph("n", "123ab").delta());
    EXPECT_EQ(nextCache->get(list)->contents, Node::paragraph("n", "123ab").delta());
    EXPECT_EQ(editor->shown, Node::paragraph("n", "123ab").delta());
}

TEST_F(ForegroundDeltaDocumentTest, HiddenCompletedTasksStayWholeWhileTheLinesAroundThemAreEdited) {
    const Node above = Node::paragraph("a", "Above");
    const Node done = Node::task("t", "done-task", "Done");
    const Node below = Node::paragraph("b", "Below");
    store(bodyOf({above, done, below}));
    open();
    document->setActiveDocumentFilter({"done-task"});
    EXPECT_EQ(editor->shown, bodyOf({above, below}));
    EXPECT_EQ(editor->changes, 1);
    document->setActiveDocumentFilter({"done-task"});
    EXPECT_EQ(editor->changes, 1);

    // Joining "Above" with "Below" moves "Below" in front of the hidden task.
    type(Delta().retain(5).remove(1));
    elapse(1000ms);
    const Delta joined = Delta().insert("Above", {{"node_id", "a"}}).insert("Below\n", {{"node_id", "b"}});
    EXPECT_EQ(serverBody(), joined.concat(done.delta()));
    EXPECT_EQ(editor->shown, joined);
    expectConverged();

    // A remote change of the hidden line does not reach the editor's body.
    engine->applyRemoteChanges({updateOf(list, 1, Delta().retain(8).insert("!", {{"node_id", "t"}, {"task_id", "done-task"}}))});
    pump();
    EXPECT_EQ(editor->shown, joined);
    expectConverged();

    const int before = editor->changes;
    document->setActiveDocumentFilter({});
    EXPECT_EQ(editor->changes, before + 1);
    EXPECT_EQ(editor->shown, serverBody());
}

TEST_F(ForegroundDeltaDocumentTest, UndoAndRedoReachTheEditorAndThePush) {
    open();
    EXPECT_FALSE(document->undo());
    type(Delta().insert("x", kN));
    elapse(1000ms);
    EXPECT_TRUE(document->undo());
    EXPECT_EQ(editor->shown, kBody);
    EXPECT_TRUE(document->redo());
    EXPECT_EQ(editor->shown, Node::paragraph("n", "xab").delta());
    EXPECT_FALSE(document->redo());
    elapse(1000ms);
    // "x" is still in flight; the undo and redo queue behind it.
    auto origins = persistence->get(list)->queuedChangesOrigins.value_or(std::vector<QString>{});
    std::sort(origins.begin(), origins.end());
    EXPECT_EQ(origins, (std::vector<QString>{"redo", "undo"}));
    expectConverged();
}

// An editor that holds its keys back until their frame is painted: the keys typed before it
// leave as one change, in their order; whatever touches the body next (a remote change, an undo
// step, the page's end) finds them handed on first, and nothing held is lost or sent twice.
struct HeldKeysCase {
    const char* what;
    void (*next)(ForegroundDeltaDocument&, ZynRealtimeDocumentSyncEngine&, EditorView&, const DocumentIdentifier&);
    const char* shown;
};

class ForegroundDeltaDocumentHeldKeysTest : public ForegroundDeltaDocumentTest, public ::testing::WithParamInterface<HeldKeysCase> {};

TEST_P(ForegroundDeltaDocumentHeldKeysTest, KeysHeldBackUntilTheirFrameLeaveInOrderBeforeWhatComesNext) {
    const HeldKeysCase& c = GetParam();
    open();
    editor->typeHeld(*document, Delta().insert("1", kN));
    editor->typeHeld(*document, Delta().retain(1).insert("2", kN));
    editor->typeHeld(*document, Delta().retain(2).insert("3", kN));
    pump();
    // Shown, not yet handed on.
    EXPECT_EQ(editor->shown, Node::paragraph("n", "123ab").delta());
    EXPECT_EQ(serverBody(), kBody);
    EXPECT_TRUE(queue->jobs.empty());
    c.next(*document, *engine, *editor, list);
    pump();
    EXPECT_FALSE(editor->holds());
    ASSERT_EQ(editor->handedOn.size(), 1u);
    EXPECT_TRUE(*editor->handedOn[0].done);
    EXPECT_FALSE(*editor->handedOn[0].error);
    ASSERT_EQ(queue->jobs.size(), 1u);
    EXPECT_EQ(queue->jobs[0]->push.change, Delta().insert("123", kN));
    const Delta shown = Node::paragraph("n", c.shown).delta();
    EXPECT_EQ(editor->shown, shown);
    elapse(1000ms);
    EXPECT_EQ(serverBody(), shown);
    EXPECT_EQ(doc().fullDocument(), shown);
    // Nothing is left to hand on.
    editor->flushLocalChanges();
    EXPECT_EQ(editor->handedOn.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    WhatComesNext, ForegroundDeltaDocumentHeldKeysTest,
    ::testing::Values(
        HeldKeysCase{"TheFramesCallback", [](ForegroundDeltaDocument&, ZynRealtimeDocumentSyncEngine&, EditorView& e, const DocumentIdentifier&) { e.flushLocalChanges(); },
                     "123ab"},
        HeldKeysCase{"ARemoteChange",
                     [](ForegroundDeltaDocument&, ZynRealtimeDocumentSyncEngine& engine, EditorView&, const DocumentIdentifier& id) {
                         engine.applyRemoteChanges({updateOf(id, 1, Delta().retain(2).insert("y", kN))});
                     },
                     "123aby"},
        HeldKeysCase{"AnUndoStep", [](ForegroundDeltaDocument& d, ZynRealtimeDocumentSyncEngine&, EditorView&, const DocumentIdentifier&) { EXPECT_TRUE(d.undo()); },
                     "ab"},
        HeldKeysCase{"ThePagesEnd", [](ForegroundDeltaDocument& d, ZynRealtimeDocumentSyncEngine&, EditorView&, const DocumentIdentifier&) { d.detach(); },
                     "123ab"}),
    [](const ::testing::TestParamInfo<HeldKeysCase>& info) { return std::string(info.param.what); });

TEST_F(ForegroundDeltaDocumentTest, AttachIsOnceAndDetachHandsThePendingEditsOnAtOnce) {
    open();
    try {
        document->attach(list, editor, {}, resolver);
        ADD_FAILURE() << "attached twice";
    } catch (const kit::StateError& error) {
        EXPECT_EQ(error.message(), "A ForegroundDeltaDocument should only be initialized once.");
    }
    // The refused join is ignored; who is present reaches the page as their stored rows, each
    // user once; one who has no row here is left out.
    auto& channel = channels.at("document:list-1");
    EXPECT_EQ(channel->joins, 1);
    std::vector<User> known(2);
    known[0].id = "u1";
    known[0].firstName = "Ann";
    known[1].id = "u2";
    known[1].firstName = "Ben";
    await(users->upsertMultiple(known));
    channel->present.add({{"u1"}, {"u2"}, {"u1"}, {"u3"}});
    pump();
    ASSERT_FALSE(present.empty());
    EXPECT_EQ(present.back(), (QStringList{"u1", "u2"}));

    auto typing = type(Delta().insert("x", kN));
    document->detach();
    pump();
    ASSERT_EQ(queue->jobs.size(), 1u);
    EXPECT_TRUE(*typing.done);
    EXPECT_EQ(serverBody(), Node::paragraph("n", "xab").delta());
    EXPECT_EQ(channel->leaves, 1);
    // Detached, it hears nothing more.
    const int changes = editor->changes;
    engine->applyRemoteChanges({updateOf(list, 1, Delta().insert("y", kN))});
    pump();
    EXPECT_EQ(editor->changes, changes);
}

}  // namespace
}  // namespace quillane::testing

