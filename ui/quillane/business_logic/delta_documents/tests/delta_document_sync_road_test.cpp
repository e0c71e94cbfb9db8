// The whole sync of rich-text bodies on devices against the stand-in backend on 127.0.0.1: per
// device the persistence over its own database file, the job queue with the push jobs, the sync
// engine, the channel and the synchronizer, as the server engine builds them.
#include "ui/quillane/business_logic/backend/generated_rest_client.h"
#include "ui/quillane/business_logic/backend/tests/fixed_token_source.h"
#include "ui/quillane/business_logic/backend/zyn_backend.h"
#include "ui/quillane/business_logic/delta_documents/delta_document_persistence.h"
#include "ui/quillane/business_logic/delta_documents/delta_document_synchronizer.h"
#include "ui/quillane/business_logic/delta_documents/persistent_delta_document_channel.h"
#include "ui/quillane/business_logic/delta_documents/push_delta_document_change_to_server_job.h"
#include "ui/quillane/business_logic/delta_documents/realtime_document_service.h"
#include "ui/quillane/business_logic/delta_documents/tests/delta_documents_test_support.h"
#include "ui/quillane/business_logic/delta_documents/tests/editor_view.h"
#include "ui/quillane/business_logic/delta_documents/watch_present_users_in_document_use_case.h"
#include "ui/quillane/business_logic/realtime/phoenix_quillane_user_socket.h"
#include "ui/quillane/business_logic/users/users_repository.h"
#include "ui/quillane/business_logic/document/undo_redo/undo_redo_side_effect_resolver.h"
#include "ui/quillane/business_logic/delta_documents/zyn_realtime_document_sync_engine.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"
#include "ui/quillane/business_logic/offline/job_persistence.h"
#include "ui/quillane/business_logic/offline/recovering_persistent_job_queue.h"
#include "ui/quillane/business_logic/realtime/testing/dev_server_endpoint.h"
#include "ui/quillane/business_logic/realtime/testing/stand_in_road.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/utils/ulid.h"

#include "devserver/testing/dev_server_process.h"
#include "kit/async/fake_clock.h"
#include "kit/http/testing/await_network.h"
#include "kit/json/json_parse.h"

#include <QFile>
#include <QUuid>

#include <sqlite3.h>

namespace quillane::testing {
namespace {

using kit::Delta;
using Node = DeltaDocumentNode;
using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

// The error contexts a device would upload after a refused push (none are expected here: a
// refusal means the device and the server disagreed).
class RecordedErrorContexts final : public RealtimeDocumentService {
public:
    RecordedErrorContexts() : RealtimeDocumentService(std::shared_ptr<ZynBackend>()) {}
    QStringList errorIds;
    QCoro::Task<bool> sendErrorContext(kit::Json, kit::Json, QString errorId) override {
        errorIds << errorId;
        co_return true;
    }
};

// What an open editor is told about the body.
class DeltasByKindObserver final : public DeltaDocumentObserver {
public:
    std::vector<Delta> replaced;
    std::vector<Delta> changed;
    std::vector<Delta> reverted;
    void onDocumentReplaced(const Delta& contents) override { replaced.push_back(contents); }
    void onDocumentChanged(const Delta& change) override { changed.push_back(change); }
    void onPushedDocumentChangeRejected(const Delta& revertingChange) override { reverted.push_back(revertingChange); }
};

// One device's server engine parts over its own database file in `folder`; dropping it is a
// kill: what is stored stays for the next device over the same folder.
// With `inTransactions` the engine stores a change and its job in one transaction of the
// database, as the helper's engine does.
struct SyncDevice {
    SyncDevice(const QString& folder, std::shared_ptr<RecordingErrorReportingService> errors, bool inTransactions = false)
        : errors(std::move(errors)) {
        database = std::make_shared<ZynDatabase>(folder + QStringLiteral("/") + ZynDatabase::fileName);
        repository = std::make_shared<ZynDatabaseDeltaDocumentsRepository>(database.get());
        persistence = std::make_shared<DeltaDocumentPersistence>(repository, this->errors);
        jobStore = std::make_shared<ZynDatabaseJobPersistence>(*database);
        const auto current = [this] { return services; };
        queue = std::make_shared<RecoveringPersistentJobQueue>(
            JobReviver({pushDeltaDocumentChangeJobReviver(current), sendDeltaErrorContextJobReviver(current)}), jobStore,
            [this](std::exception_ptr error, QString) { jobErrors << kit::describeException(error); });
        engine = std::make_shared<ZynRealtimeDocumentSyncEngine>(
            persistence, queue,
            [this](DeltaDocumentPush push) { return std::make_shared<PushDeltaDocumentChangeToServerJob>(std::move(push), services); },
            this->errors, jobStore, inTransactions ? database.get() : nullptr);
        services.errorReporting = this->errors;
        services.persistence = persistence;
        services.engine = engine;
        services.documents = refusals;
    }
    ~SyncDevice() { queue->putToSleep(); }

    // Connected, joined and synchronized; the queue runs once the start-up sync is done.
    QCoro::Task<> online(const devserver::testing::DevServerProcess& server, devserver::testing::DevServerToken token) {
        socket = devServerSocket(server, token.token, errors);
        co_await socket->connect();
        channel = std::make_shared<PersistentDeltaDocumentChannel>(socket, [id = token.userId] { return id; }, errors);
        services.channel = channel;
        synchronizer = std::make_shared<DeltaDocumentSynchronizer>(persistence, [c = channel] { return c; }, engine, nullptr, errors);
        co_await synchronizer->join();
        co_await synchronizer->startSynchronizing();
        queue->wakeUp();
    }
    QCoro::Task<> offline() {
        queue->putToSleep();
        co_await synchronizer->stopSynchronizing();
        co_await socket->disconnect();
    }
    // A local edit, as an editor hands it to the engine.
    void edit(const DocumentIdentifier& body, const Delta& change) {
        kit::startDetached(engine->pushLocalChange(change, body, {QStringLiteral("onLocalDocumentChanged")}));
    }
    // The stored row; none before the device has loaded the body (it has not met it yet).
    std::optional<PersistedDeltaDocument> row(const DocumentIdentifier& body) const {
        try {
            return persistence->get(body);
        } catch (const kit::StateError&) {
            return std::nullopt;
        }
    }
    std::size_t storedJobs() const { return jobStore->jobsNamed(kPushDeltaDocumentChangeToServerJob).size(); }
    // Error contexts go to the stand-in's REST API as the user of `token`, not to `refusals`.
    void uploadErrorContextsTo(const devserver::testing::DevServerProcess& server, const devserver::testing::DevServerToken& token) {
        backend = createZynBackend(registry, httpClientFactory(), QUrl(server.baseUrl()),
                                   {std::make_shared<FixedTokenSource>(token.token), errors});
        services.documents = std::make_shared<RealtimeDocumentService>(backend);
    }
    // Nothing in flight, nothing queued, no job left.
    bool settled(const DocumentIdentifier& body) const {
        const auto r = row(body);
        return r && !r->changesBeingCurrentlyPushed && !r->queuedChanges && storedJobs() == 0 && !queue->isExecuting() &&
               refusals->errorIds.isEmpty();
    }

    std::shared_ptr<RecordingErrorReportingService> errors;
    std::shared_ptr<ZynDatabase> database;
    std::shared_ptr<DeltaDocumentsRepository> repository;
    std::shared_ptr<DeltaDocumentPersistence> persistence;
    std::shared_ptr<JobPersistence> jobStore;
    std::shared_ptr<RecoveringPersistentJobQueue> queue;
    std::shared_ptr<ZynRealtimeDocumentSyncEngine> engine;
    std::shared_ptr<RecordedErrorContexts> refusals = std::make_shared<RecordedErrorContexts>();
    DeltaDocumentPushServices services;
    std::shared_ptr<PhoenixQuillaneUserSocket> socket;
    std::shared_ptr<PersistentDeltaDocumentChannel> channel;
    std::shared_ptr<DeltaDocumentSynchronizer> synchronizer;
    DIContainer registry;
    std::shared_ptr<ZynBackend> backend;
    QStringList jobErrors;
};

class DeltaDocumentSyncRoad : public quillane::testing::StandInRoad<SyncDevice> {
protected:
    void SetUp() override {
        StandInRoad::SetUp();
        alice = server.mintToken(QStringLiteral("alice@example.com"));
        ASSERT_TRUE(alice);
    }
    // The device online with "Milk" at version 1, then its "Oat " pushed: the server stores it and
    // passes it on (version 2) but withholds the reply.
    void pushWithItsReplyWithheld(SyncDevice& device) {
        waitFor(device.online(server, *alice));
        pushElsewhere(0, Node::paragraph("n1", "Milk").delta(), QStringLiteral("w-0"));
        ASSERT_TRUE(until([&] { return device.row(body) && device.row(body)->version == 1; }));
        apply("apply-withhold");
        device.edit(body, Delta().insert("Oat ", kN1));
        ASSERT_TRUE(until([&] { return serverVersion() == 2; }));
    }
    // Another session of the user pushes `change` on `version` under `job`; the server takes it.
    void pushElsewhere(std::int64_t version, const Delta& change, const QString& job) {
        if (!writer) {
            writerSocket = devServerSocket(server, alice->token, errors);
            waitFor(writerSocket->connect());
            writer = std::make_shared<PersistentDeltaDocumentChannel>(writerSocket, [id = alice->userId] { return id; }, errors);
            waitFor(writer->join());
        }
        const auto reply = waitFor(writer->pushDocumentChange(change, body, job, version));
        ASSERT_TRUE(std::holds_alternative<PushDocumentChangeResponseSuccess>(reply)) << job.toStdString();
    }
    json serverState() {
        return server.control(QStringLiteral("delta-state"), {{"uuid", body.id().toStdString()}, {"type", 0}}).json();
    }
    std::int64_t serverVersion() { return serverState()["version"].get<std::int64_t>(); }
    // The Update pushes the server received from the user, in order.
    std::vector<json> updatesPushed() { return pushesOf("Update"); }
    // The device's body equals the server's, at the server's version.
    void expectSameAsServer(const SyncDevice& device) {
        const auto state = serverState();
        const auto row = device.row(body);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->version, state["version"].get<std::int64_t>());
        EXPECT_EQ(row->contents, Delta::fromJson(state["contents"]));
    }
    // The next `count` changes the server passes on to the user's sessions are lost on the way.
    void dropBroadcasts(const QString& userId, int count) {
        ASSERT_EQ(server.control(QStringLiteral("drop-broadcasts"), {{"kind", "delta-documents"}, {"userId", userId.toStdString()}, {"count", count}})
                      .status,
                  200);
    }
    // The pushes of `event` the server received from the user, in order.
    std::vector<json> pushesOf(const char* event) {
        std::vector<json> out;
        const auto pushes = server.control(QStringLiteral("pushes"), {{"topic", "delta-documents:" + alice->userId.toStdString()}}).json();
        for (const auto& push : pushes["pushes"]) {
            if (push["event"] == event) out.push_back(kit::parseJson(push["payload"].get<std::string>()));
        }
        return out;
    }
    void apply(const char* action, int count = 1) {
        ASSERT_EQ(server.control(QStringLiteral("fault"), {{"action", action}, {"event", "Update"}, {"count", count}}).status, 200);
    }

    devserver::testing::DevServerToken tokenOf(const QString& email) {
        auto token = server.mintToken(email);
        EXPECT_TRUE(token);
        return *token;
    }
    // The owner makes the body's list and shares it with `userId` by the lists events of the
    // owner's lists channel.
    void shareList(const devserver::testing::DevServerToken& owner, const QString& userId) {
        auto socket = devServerSocket(server, owner.token, errors);
        waitFor(socket->connect());
        auto lists = socket->channel(QStringLiteral("lists:") + owner.userId);
        waitFor(lists->join());
        const auto event = [&](const char* member, const json& value) {
            json payload{{"uuid", body.id().toStdString()}, {"ulid", UlidGenerator::create().toStdString()}, {member, value}};
            const auto reply = waitFor(lists->push(QStringLiteral("Event"), payload));
            EXPECT_TRUE(std::holds_alternative<QuillaneChannelPushResponseSuccess>(reply)) << member;
        };
        event("created", {{"title", "Groceries"}});
        event("accessGranted", {{"userUuid", userId.toStdString()}});
        waitFor(socket->disconnect());
    }

    // The body open in an editor on a device, with who else has it open.
    struct OpenEditor {
        std::shared_ptr<EditorView> view = std::make_shared<EditorView>();
        std::shared_ptr<ForegroundDeltaDocument> document;
        std::vector<QStringList> present;
        Waiting type(const Delta& change) { return view->type(*document, change); }
        QStringList presentNow() const { return present.empty() ? QStringList() : present.back(); }
    };
    // Rows of these users in the device's file.
    void knowUsers(SyncDevice& device, const QStringList& ids) {
        std::vector<User> rows;
        for (const QString& id : ids) {
            User row;
            row.id = id;
            row.email = id + QStringLiteral("@example.com");
            rows.push_back(row);
        }
        ZynDatabaseUsersRepository users(*device.database);
        waitFor(users.upsertMultiple(rows));
    }
    std::unique_ptr<OpenEditor> open(SyncDevice& device) {
        auto editor = std::make_unique<OpenEditor>();
        auto service = std::make_shared<RealtimeDocumentService>(device.socket, [] { return std::shared_ptr<ZynBackend>(); });
        auto users = std::make_shared<ZynDatabaseUsersRepository>(*device.database);
        editor->document = std::make_shared<ForegroundDeltaDocument>(device.engine, service, device.persistence,
                                                                     std::make_shared<WatchPresentUsersInDocumentUseCase>(users));
        auto resolver = std::make_shared<UndoRedoSideEffectResolver>(UndoRedoSideEffectCallbacks{
            [](const QSet<QString>&) {}, [](const QSet<QString>&, const QString&) {}, [](const TaskTitleUpdateData&) {},
            [](const QSet<QString>&) {}, [](const QSet<QString>&) {}, {}, {}, {}, {}});
        OpenEditor* raw = editor.get();
        editor->document->attach(body, editor->view, [] {}, resolver, [raw](const std::vector<User>& rows) {
            QStringList ids;
            for (const User& row : rows) ids << row.id;
            raw->present.push_back(ids);
        });
        return editor;
    }

    std::optional<devserver::testing::DevServerToken> alice;
    std::shared_ptr<RecordingErrorReportingService> errors = std::make_shared<RecordingErrorReportingService>();
    std::shared_ptr<PhoenixQuillaneUserSocket> writerSocket;
    std::shared_ptr<PersistentDeltaDocumentChannel> writer;
    const DocumentIdentifier body = DocumentIdentifier::document(QUuid::createUuid().toString(QUuid::WithoutBraces));
    QTemporaryDir home;
};

// The reply to our push is lost, the server stores and passes it on, and another change lands
// after it: the device meets its own change in the history it fetches for the gap.
TEST_F(DeltaDocumentSyncRoad, ALostReplyDoublesNoTextAndEndsAtTheServersVersion) {
    SyncDevice device(home.path(), errors);
    ASSERT_NO_FATAL_FAILURE(pushWithItsReplyWithheld(device));
    // A queued edit made while the first is unanswered.
    device.edit(body, Delta().retain(8).insert("!", kN1));
    pushElsewhere(2, Delta().retain(8).insert(" and eggs", kN1), QStringLiteral("w-2"));

    // Our change came back in the history: settled at once, the queued edit sent after it.
    ASSERT_TRUE(until([&] { return device.settled(body) && serverVersion() == 4; }));
    const Delta expected = Node::paragraph("n1", "Oat Milk and eggs!").delta();
    EXPECT_EQ(device.row(body)->contents, expected);
    expectSameAsServer(device);
    // The lost push went out once (its retry would have been answered "already processed"):
    // the other session's two, ours and the queued one.
    EXPECT_EQ(updatesPushed().size(), 4u);
    EXPECT_TRUE(device.jobErrors.isEmpty()) << device.jobErrors.join('\n').toStdString();
    EXPECT_TRUE(errors->reports.empty()) << errors->reports.front().exception.toStdString();
}

// The device dies with its push unanswered (stored and passed on by the server) while another
// change lands after it; on restart the start-up sync meets our change and settles it.
TEST_F(DeltaDocumentSyncRoad, APushUnansweredAtAKillSettlesOnRestartWithoutApplyingItTwice) {
    {
        SyncDevice device(home.path(), errors);
        ASSERT_NO_FATAL_FAILURE(pushWithItsReplyWithheld(device));
        ASSERT_EQ(device.storedJobs(), 1u);
        waitFor(device.socket->disconnect());
    }
    pushElsewhere(2, Delta().retain(8).insert(" and eggs", kN1), QStringLiteral("w-2"));

    SyncDevice restarted(home.path(), errors);
    waitFor(restarted.online(server, *alice));
    ASSERT_TRUE(until([&] { return restarted.settled(body); }));
    EXPECT_EQ(restarted.row(body)->contents, Node::paragraph("n1", "Oat Milk and eggs").delta());
    expectSameAsServer(restarted);
    EXPECT_EQ(updatesPushed().size(), 3u);  // the kept job never went out again
    EXPECT_TRUE(restarted.jobErrors.isEmpty()) << restarted.jobErrors.join('\n').toStdString();
}

// Who has the body open: each user's editor lists the other's id while both have it open, and
// not after one closes it.
TEST_F(DeltaDocumentSyncRoad, PresenceListsWhoElseHasTheBodyOpen) {
    const auto bob = tokenOf(QStringLiteral("bob@example.com"));
    shareList(*alice, bob.userId);
    QTemporaryDir bobHome;
    SyncDevice aliceDevice(home.path(), errors);
    SyncDevice bobDevice(bobHome.path(), errors);
    waitFor(aliceDevice.online(server, *alice));
    waitFor(bobDevice.online(server, bob));
    // Both know each other's rows, as their collaborators' directories write them.
    for (SyncDevice* device : {&aliceDevice, &bobDevice}) knowUsers(*device, {alice->userId, bob.userId});

    auto aliceEditor = open(aliceDevice);
    ASSERT_TRUE(until([&] { return aliceEditor->presentNow() == QStringList{alice->userId}; }));
    auto bobEditor = open(bobDevice);
    ASSERT_TRUE(until([&] { return aliceEditor->presentNow().contains(bob.userId) && bobEditor->presentNow().contains(alice->userId); }));
    EXPECT_EQ(aliceEditor->presentNow().size(), 2);

    bobEditor->document->detach();
    ASSERT_TRUE(until([&] { return aliceEditor->presentNow() == QStringList{alice->userId}; }));

    // Someone the list is not shared with is refused the presence channel: neither sees the other.
    const auto eve = tokenOf(QStringLiteral("eve@example.com"));
    QTemporaryDir eveHome;
    SyncDevice eveDevice(eveHome.path(), errors);
    waitFor(eveDevice.online(server, eve));
    knowUsers(eveDevice, {alice->userId, eve.userId});
    auto eveEditor = open(eveDevice);
    kit::testing::networkUntil(clock, [] { return false; }, 1s);
    EXPECT_TRUE(eveEditor->presentNow().isEmpty());
    EXPECT_EQ(aliceEditor->presentNow(), QStringList{alice->userId});
    eveEditor->document->detach();
    aliceEditor->document->detach();
}

// Two devices of one user edit the same body at once: one push's reply is lost, the other device
// edits at the same position before it hears of it and once more after. Both end at the server's
// body and version, equal to the text worked out by hand.
TEST_F(DeltaDocumentSyncRoad, TwoDevicesOfOneUserEditingAtOnceConverge) {
    QTemporaryDir secondHome;
    SyncDevice first(home.path(), errors);
    SyncDevice second(secondHome.path(), errors);
    waitFor(first.online(server, *alice));
    waitFor(second.online(server, *alice));
    first.engine->createInitialDocument(body, {QStringLiteral("test")});
    ASSERT_TRUE(until([&] { return first.settled(body) && second.row(body) && second.row(body)->version == 1; }));
    first.edit(body, Node::paragraph("n1", "Milk").delta());
    ASSERT_TRUE(until([&] { return first.settled(body) && second.row(body)->version == 2; }));

    // The second device's edit waits in its queue while the first device's goes out.
    second.queue->putToSleep();
    second.edit(body, Delta().insert("Fresh ", kN1));
    apply("apply-withhold");
    first.edit(body, Delta().insert("Oat ", kN1));
    ASSERT_TRUE(until([&] { return second.row(body)->version == 3; }));
    // Remote first at one position: the first device's insert comes before the second's.
    EXPECT_EQ(second.row(body)->contents, Node::paragraph("n1", "Oat Fresh Milk").delta());
    second.queue->wakeUp();
    ASSERT_TRUE(until([&] { return second.settled(body); }));
    second.edit(body, Delta().retain(14).insert(" today", kN1));

    const Delta expected = Node::paragraph("n1", "Oat Fresh Milk today").delta();
    ASSERT_TRUE(until([&] {
        return first.settled(body) && second.settled(body) && serverVersion() == 5 && first.row(body)->version == 5 &&
               second.row(body)->version == 5;
    }));
    EXPECT_EQ(first.row(body)->contents, expected);
    EXPECT_EQ(second.row(body)->contents, expected);
    expectSameAsServer(first);
    expectSameAsServer(second);
    EXPECT_TRUE(first.jobErrors.isEmpty() && second.jobErrors.isEmpty());
    EXPECT_TRUE(errors->reports.empty()) << errors->reports.front().exception.toStdString();
}

// A device edits offline (one change stored in flight, more queued behind it) while the other
// edits online; on reconnect the start-up sync brings the other's edits past the offline ones and
// the offline ones go out on the new body.
TEST_F(DeltaDocumentSyncRoad, OfflineEditsMergeOnReconnect) {
    QTemporaryDir secondHome;
    SyncDevice online(home.path(), errors);
    auto offline = std::make_unique<SyncDevice>(secondHome.path(), errors);
    waitFor(online.online(server, *alice));
    waitFor(offline->online(server, *alice));
    online.engine->createInitialDocument(body, {QStringLiteral("test")});
    ASSERT_TRUE(until([&] { return online.settled(body) && offline->row(body) && offline->row(body)->version == 1; }));
    online.edit(body, Node::paragraph("n1", "Milk").delta());
    ASSERT_TRUE(until([&] { return online.settled(body) && offline->row(body)->version == 2; }));

    waitFor(offline->offline());
    offline->edit(body, Delta().retain(4).insert(" and eggs", kN1));
    offline->edit(body, Delta().retain(13).insert("!", kN1));
    ASSERT_TRUE(offline->row(body)->queuedChanges);
    online.edit(body, Delta().insert("Oat ", kN1));
    online.edit(body, Delta().retain(8).insert(" (2 l)", kN1));
    ASSERT_TRUE(until([&] { return online.settled(body) && serverVersion() == 4; }));

    // Killed while offline and started again: the stored edits are all it has.
    offline.reset();
    SyncDevice restarted(secondHome.path(), errors);
    waitFor(restarted.persistence->preload(body));
    waitFor(restarted.online(server, *alice));
    const Delta expected = Node::paragraph("n1", "Oat Milk (2 l) and eggs!").delta();
    ASSERT_TRUE(until([&] { return restarted.settled(body) && online.row(body)->version == 6 && restarted.row(body)->version == 6; }));
    EXPECT_EQ(restarted.row(body)->contents, expected);
    EXPECT_EQ(online.row(body)->contents, expected);
    expectSameAsServer(restarted);
    expectSameAsServer(online);
    EXPECT_TRUE(restarted.jobErrors.isEmpty());
    EXPECT_TRUE(errors->reports.empty()) << errors->reports.front().exception.toStdString();
}

// Two users share a list; each types in an open editor while the other does. The editors, the
// stored bodies and the server end equal.
TEST_F(DeltaDocumentSyncRoad, TwoUsersTypingInOpenEditorsConverge) {
    const auto bob = tokenOf(QStringLiteral("bob@example.com"));
    shareList(*alice, bob.userId);
    QTemporaryDir bobHome;
    SyncDevice aliceDevice(home.path(), errors);
    SyncDevice bobDevice(bobHome.path(), errors);
    waitFor(aliceDevice.online(server, *alice));
    waitFor(bobDevice.online(server, bob));
    aliceDevice.engine->createInitialDocument(body, {QStringLiteral("test")});
    ASSERT_TRUE(until([&] { return aliceDevice.settled(body); }));
    aliceDevice.edit(body, Node::paragraph("n1", "Milk").delta());
    ASSERT_TRUE(until([&] { return aliceDevice.settled(body) && bobDevice.row(body) && bobDevice.row(body)->version == 2; }));

    auto aliceEditor = open(aliceDevice);
    auto bobEditor = open(bobDevice);
    ASSERT_TRUE(until([&] { return aliceEditor->view->shown == aliceDevice.row(body)->contents && !bobEditor->view->shown.isEmpty(); }));
    // Both type at the start of the line within the same second, then once more each.
    aliceEditor->type(Delta().insert("Oat ", kN1));
    bobEditor->type(Delta().insert("Cold ", kN1));
    ASSERT_TRUE(until([&] {
        return serverVersion() == 4 && aliceEditor->view->shown.length() == 14 && bobEditor->view->shown == aliceEditor->view->shown;
    }));
    aliceEditor->type(Delta().retain(aliceEditor->view->shown.length() - 1).insert("!", kN1));
    bobEditor->type(Delta().insert("- ", kN1));
    ASSERT_TRUE(until([&] {
        return serverVersion() == 6 && aliceDevice.settled(body) && bobDevice.settled(body) && aliceDevice.row(body)->version == 6 &&
               bobDevice.row(body)->version == 6;
    }));
    const Delta server = Delta::fromJson(serverState()["contents"]);
    EXPECT_EQ(aliceDevice.row(body)->contents, server);
    EXPECT_EQ(bobDevice.row(body)->contents, server);
    EXPECT_EQ(aliceEditor->view->shown, server);
    EXPECT_EQ(bobEditor->view->shown, server);
    EXPECT_EQ(aliceEditor->document->fullDocument(), server);
    // Whoever pushed first, both inserts are whole and the later edits are in place.
    const QString text = server.toString();
    EXPECT_TRUE(server == Node::paragraph("n1", "- Oat Cold Milk!").delta() || server == Node::paragraph("n1", "- Cold Oat Milk!").delta())
        << text.toStdString();
    aliceEditor->document->detach();
    bobEditor->document->detach();
    EXPECT_TRUE(errors->reports.empty()) << errors->reports.front().exception.toStdString();
}

// The body is started a second time after its first push was answered and an edit landed (a
// caller that makes the body of a task it had made already). The device keeps its text and the
// server's version, so its next edit is taken whole: nothing is refused or undone.
TEST_F(DeltaDocumentSyncRoad, ABodyStartedAgainKeepsTheServersVersionAndItsNextEditLandsWhole) {
    SyncDevice device(home.path(), errors);
    waitFor(device.online(server, *alice));
    device.engine->createInitialDocument(body, {QStringLiteral("test")});
    ASSERT_TRUE(until([&] { return device.settled(body) && serverVersion() == 1; }));
    device.edit(body, Node::paragraph("n1", "Milk").delta());
    ASSERT_TRUE(until([&] { return device.settled(body) && serverVersion() == 2; }));

    device.engine->createInitialDocument(body, {QStringLiteral("test")});
    device.edit(body, Delta().retain(4).insert(" and eggs", kN1));
    ASSERT_TRUE(until([&] { return device.settled(body) && serverVersion() >= 3; }));
    expectSameAsServer(device);
    EXPECT_EQ(Delta::fromJson(serverState()["contents"]), Node::paragraph("n1", "Milk and eggs").delta());
    EXPECT_TRUE(server.control(QStringLiteral("delta-refusals"), json::object()).json()["refusals"].empty());
    EXPECT_TRUE(device.jobErrors.isEmpty()) << device.jobErrors.join('\n').toStdString();
    EXPECT_TRUE(errors->reports.empty()) << errors->reports.front().exception.toStdString();
}

// A list made on this device just before the start-up sync ends: the sync's end finds it without a
// body and gives it an empty row; then the list's own first version is started. It still reaches
// the server (an empty row with no version is no started body), and the next edit follows it.
TEST_F(DeltaDocumentSyncRoad, ABodyStartedAfterTheSyncGaveItsListAnEmptyRowStillReachesTheServer) {
    SyncDevice device(home.path(), errors);
    // The file takes its tables at its first use; the list's row is written beside the app's.
    EXPECT_TRUE(waitFor(device.repository->getAll()).empty());
    sqlite3* file = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(home.path() + QStringLiteral("/") + ZynDatabase::fileName).constData(), &file), SQLITE_OK);
    const std::string list = "INSERT INTO documents (id, title, author_id, created_at, updated_at, emoji) VALUES ('" + body.id().toStdString() +
                             "', 'Trip', 'alice', '2026-12-31T10:00:00.000Z', '2026-12-31T10:00:00.000Z', '')";
    char* failure = nullptr;
    EXPECT_EQ(sqlite3_exec(file, list.c_str(), nullptr, nullptr, &failure), SQLITE_OK) << (failure ? failure : "");
    sqlite3_free(failure);
    sqlite3_close(file);
    ASSERT_FALSE(HasFailure());
    waitFor(device.online(server, *alice));
    // The empty row is in the file; the engine's cache reads it only when the body is used.
    const auto placeholder = waitFor(device.repository->get(body));
    ASSERT_TRUE(placeholder.has_value()) << "the sync's end gave the list no empty row";
    EXPECT_EQ(placeholder->version, 0);

    device.engine->createInitialDocument(body, {QStringLiteral("test")});
    EXPECT_TRUE(until([&] { return device.settled(body) && serverState().value("version", json(0)) == json(1); }))
        << serverState().dump() << ", jobs " << device.storedJobs();
    device.edit(body, Node::paragraph("n1", "Milk").delta());
    ASSERT_TRUE(until([&] { return device.settled(body) && serverState().value("version", json(0)) == json(2); })) << serverState().dump();
    expectSameAsServer(device);
    EXPECT_EQ(Delta::fromJson(serverState()["contents"]), Node::paragraph("n1", "Milk").delta());
    EXPECT_TRUE(device.jobErrors.isEmpty()) << device.jobErrors.join('\n').toStdString();
    EXPECT_TRUE(errors->reports.empty()) << errors->reports.front().exception.toStdString();
}

// A new body's first push is stored while another connection of the file holds its write lock
// past the busy timeout, so that transaction fails. The body is not lost: once the lock is gone
// the next store that succeeds (another body's) stores its push again, and the edit typed after
// it follows.
TEST_F(DeltaDocumentSyncRoad, ANewBodysFirstPushRefusedByALockedFileReachesTheServerOnceTheLockGoes) {
    SyncDevice device(home.path(), errors, true);
    waitFor(device.online(server, *alice));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(home.path() + QStringLiteral("/") + ZynDatabase::fileName).constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    device.engine->createInitialDocument(body, {QStringLiteral("test")});
    const bool refused = until([&] { return !errors->reports.empty(); });
    EXPECT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    ASSERT_TRUE(refused) << "the locked file refused nothing";

    // Another body's store that succeeds stores the lost push again; the edit after it follows.
    const DocumentIdentifier another = DocumentIdentifier::document(QUuid::createUuid().toString(QUuid::WithoutBraces));
    device.engine->createInitialDocument(another, {QStringLiteral("test")});
    EXPECT_TRUE(until([&] { return device.settled(body) && device.settled(another) && serverVersion() == 1; }))
        << "server version " << serverVersion() << ", jobs " << device.storedJobs();
    device.edit(body, Node::paragraph("n1", "Milk").delta());
    EXPECT_TRUE(until([&] { return device.settled(body) && serverVersion() == 2; }))
        << "server version " << serverVersion() << ", jobs " << device.storedJobs();
    expectSameAsServer(device);
    EXPECT_EQ(Delta::fromJson(serverState()["contents"]), Node::paragraph("n1", "Milk").delta());
    EXPECT_TRUE(device.jobErrors.isEmpty()) << device.jobErrors.join('\n').toStdString();
}

// The server refuses a push while the device has missed the server's last change and holds a
// queued edit behind the refused one. The body goes back to the server's contents, version and
// time with nothing pending, the open editor is told how to get there, and the error context
// reaches the server after one refused upload; no job is left.
TEST_F(DeltaDocumentSyncRoad, ARefusedPushResetsTheBodyAndItsErrorContextReachesTheServerAfterARetry) {
    SyncDevice device(home.path(), errors);
    device.uploadErrorContextsTo(server, *alice);
    waitFor(device.online(server, *alice));
    pushElsewhere(0, Node::paragraph("n1", "Milk").delta(), QStringLiteral("w-0"));
    ASSERT_TRUE(until([&] { return device.row(body) && device.row(body)->version == 1; }));
    auto observer = std::make_shared<DeltasByKindObserver>();
    waitFor(device.engine->attachObserver(body, observer));
    dropBroadcasts(alice->userId, 1);
    pushElsewhere(1, Delta().retain(4).insert(" and eggs", kN1), QStringLiteral("w-1"));
    const auto serverChange = waitFor(writer->requestHistoryRange(body, 1, 1));
    ASSERT_EQ(serverChange.size(), 1u);

    device.queue->putToSleep();
    device.edit(body, Delta().insert("Oat ", kN1));
    device.edit(body, Delta().retain(8).insert("!", kN1));
    const Delta local = device.row(body)->contents;
    ASSERT_EQ(local, Node::paragraph("n1", "Oat Milk!").delta());
    ASSERT_TRUE(device.row(body)->queuedChanges);
    apply("reject");
    ASSERT_EQ(server.control(QStringLiteral("rest-fault"), {{"path", "/delta-documents/error"}, {"method", "PATCH"}, {"status", 500}}).status,
              200);
    server.control(QStringLiteral("requests"), {{"clear", true}});
    device.queue->wakeUp();

    const auto patches = [&] {
        std::vector<json> out;
        const json recorded = server.control(QStringLiteral("requests")).json();
        for (const auto& call : recorded["requests"])
            if (call["path"] == "/delta-documents/error") out.push_back(call);
        return out;
    };
    const auto noJobs = [&] {
        return device.storedJobs() == 0 && device.jobStore->jobsNamed(kSendDeltaErrorContextToServerJob).empty() &&
               !device.queue->isExecuting();
    };
    ASSERT_TRUE(until([&] { return patches().size() == 2 && noJobs(); }))
        << patches().size() << " " << device.row(body)->version << " " << device.jobErrors.join('\n').toStdString() << " "
        << (errors->reports.empty() ? std::string() : errors->reports.front().exception.toStdString());

    const auto row = device.row(body);
    const Delta serverContents = Node::paragraph("n1", "Milk and eggs").delta();
    EXPECT_EQ(row->contents, serverContents);
    EXPECT_EQ(row->version, 2);
    EXPECT_EQ(row->lastUpdated, serverChange.front().timestamp);
    EXPECT_FALSE(row->changesBeingCurrentlyPushed);
    EXPECT_FALSE(row->queuedChanges);
    EXPECT_FALSE(row->queuedChangesOrigins);
    expectSameAsServer(device);
    ASSERT_EQ(observer->reverted.size(), 1u);
    EXPECT_EQ(local.compose(observer->reverted.front()), serverContents);

    // The same context twice, the first answered 500; it names the server's refusal.
    const json refusals = server.control(QStringLiteral("delta-refusals"), json::object()).json()["refusals"];
    ASSERT_EQ(refusals.size(), 1u);
    const auto sent = patches();
    EXPECT_EQ(sent[0]["body"], sent[1]["body"]);
    const json& context = sent[1]["body"];
    EXPECT_EQ(context["error_id"], refusals[0]["errorId"]);
    EXPECT_EQ(context["client_attempted_update"],
              (json{{"topic", "document:" + body.id().toStdString()},
                    {"version", 1},
                    {"origins", json::array({"onLocalDocumentChanged"})},
                    {"change", Delta().insert("Oat ", kN1).toJson()}}));
    EXPECT_EQ(context["client_state"],
              (json{{"version", 1},
                    {"document_before_change", Node::paragraph("n1", "Milk").delta().toJson()},
                    {"current_document", local.toJson()},
                    {"changes_being_currently_pushed", Delta().insert("Oat ", kN1).toJson()}}));
    ASSERT_EQ(errors->warnings.size(), 1u);
    EXPECT_EQ(errors->warnings.front().first.toStdString(),
              "Server rejected the change. See error context " + refusals[0]["errorId"].get<std::string>() + " for more details.");

    // The body goes on from the server's state.
    device.edit(body, Delta().retain(13).insert("!", kN1));
    ASSERT_TRUE(until([&] { return device.settled(body) && serverVersion() == 3; }));
    expectSameAsServer(device);
    EXPECT_EQ(device.row(body)->contents, Node::paragraph("n1", "Milk and eggs!").delta());
    EXPECT_TRUE(device.jobErrors.isEmpty()) << device.jobErrors.join('\n').toStdString();
}

// Changes the server passed on are lost on the way to the device. The next one that reaches it
// shows the gap, which it fills from the history; one more lost with nothing after it comes
// whole when the server sends the body.
TEST_F(DeltaDocumentSyncRoad, MissedChangesAreFoundAtTheNextOneAndFilledFromTheHistory) {
    SyncDevice device(home.path(), errors);
    waitFor(device.online(server, *alice));
    auto observer = std::make_shared<DeltasByKindObserver>();
    pushElsewhere(0, Node::paragraph("n1", "Milk").delta(), QStringLiteral("w-0"));
    ASSERT_TRUE(until([&] { return device.row(body) && device.row(body)->version == 1; }));
    waitFor(device.engine->attachObserver(body, observer));

    dropBroadcasts(alice->userId, 2);
    pushElsewhere(1, Delta().retain(4).insert(" and eggs", kN1), QStringLiteral("w-1"));
    pushElsewhere(2, Delta().retain(13).insert("!", kN1), QStringLiteral("w-2"));
    kit::testing::networkUntil(clock, [] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(device.row(body)->version, 1);
    EXPECT_TRUE(pushesOf("RequestRangeHistory").empty());

    pushElsewhere(3, Delta().insert("Oat ", kN1), QStringLiteral("w-3"));
    ASSERT_TRUE(until([&] { return device.row(body)->version == 4; }));
    EXPECT_EQ(device.row(body)->contents, Node::paragraph("n1", "Oat Milk and eggs!").delta());
    expectSameAsServer(device);
    const auto requests = pushesOf("RequestRangeHistory");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["from"], 1);
    EXPECT_EQ(requests[0]["to"], 2);
    // The open editor is told the changes that lead it there.
    Delta shown = Node::paragraph("n1", "Milk").delta();
    for (const auto& change : observer->changed) shown = shown.compose(change);
    EXPECT_EQ(shown, device.row(body)->contents);

    dropBroadcasts(alice->userId, 1);
    pushElsewhere(4, Delta().retain(17).insert(" (2 l)", kN1), QStringLiteral("w-4"));
    EXPECT_EQ(server.control(QStringLiteral("delta-read-model"), {{"uuid", body.id().toStdString()}, {"type", 0}, {"userId", alice->userId.toStdString()}})
                  .json()["reached"],
              2);  // the device and the other session
    ASSERT_TRUE(until([&] { return device.row(body)->version == 5; }));
    expectSameAsServer(device);
    ASSERT_FALSE(observer->replaced.empty());
    EXPECT_EQ(observer->replaced.back(), Node::paragraph("n1", "Oat Milk and eggs (2 l)!").delta());
    // Only the report that a stored body was replaced whole.
    ASSERT_EQ(errors->reports.size(), 1u);
    EXPECT_TRUE(errors->reports.front().exception.contains(QStringLiteral("exists. Existing document will be replaced.")))
        << errors->reports.front().exception.toStdString();
}

// Devices that never held the body of a list shared with their user get it whole at their first
// sync, and edit on from it; a user it is not shared with gets nothing.
TEST_F(DeltaDocumentSyncRoad, FreshDevicesGetTheBodiesTheyMaySeeWholeAtTheirFirstSync) {
    const auto bob = tokenOf(QStringLiteral("bob@example.com"));
    shareList(*alice, bob.userId);
    SyncDevice aliceDevice(home.path(), errors);
    waitFor(aliceDevice.online(server, *alice));
    aliceDevice.engine->createInitialDocument(body, {QStringLiteral("test")});
    ASSERT_TRUE(until([&] { return aliceDevice.settled(body); }));
    aliceDevice.edit(body, Node::paragraph("n1", "Milk").delta());
    aliceDevice.edit(body, Delta().retain(4).insert(" and eggs", kN1));
    ASSERT_TRUE(until([&] { return aliceDevice.settled(body) && serverVersion() >= 2 && aliceDevice.row(body)->version == serverVersion(); }));

    QTemporaryDir bobHome, secondHome, eveHome;
    SyncDevice bobDevice(bobHome.path(), errors);
    SyncDevice secondDevice(secondHome.path(), errors);
    SyncDevice eveDevice(eveHome.path(), errors);
    waitFor(bobDevice.online(server, bob));
    waitFor(secondDevice.online(server, *alice));
    waitFor(eveDevice.online(server, tokenOf(QStringLiteral("eve@example.com"))));
    // Whole once the start-up sync is done: no waiting on anything after it.
    ASSERT_TRUE(bobDevice.row(body));
    ASSERT_TRUE(secondDevice.row(body));
    expectSameAsServer(bobDevice);
    expectSameAsServer(secondDevice);
    EXPECT_EQ(bobDevice.row(body)->contents, Node::paragraph("n1", "Milk and eggs").delta());
    EXPECT_FALSE(eveDevice.row(body));

    bobDevice.edit(body, Delta().insert("Oat ", kN1));
    ASSERT_TRUE(until([&] {
        return bobDevice.settled(body) && aliceDevice.row(body)->version == serverVersion() &&
               secondDevice.row(body)->version == serverVersion() && bobDevice.row(body)->version == serverVersion();
    }));
    for (const SyncDevice* device : {&aliceDevice, &bobDevice, &secondDevice}) {
        EXPECT_EQ(device->row(body)->contents, Node::paragraph("n1", "Oat Milk and eggs").delta());
        expectSameAsServer(*device);
    }
    EXPECT_TRUE(errors->reports.empty()) << errors->reports.front().exception.toStdString();
}

}  // namespace
}  // namespace quillane::testing
