// The lists' whole sync on devices of their own against the stand-in backend on 127.0.0.1: the
// documents sync engine over the real database, handler, lists service, socket and job queue,
// as the helper builds it.
#include "ui/quillane/business_logic/document/event_sourcing/documents_sync_engine.h"
#include "ui/quillane/business_logic/document/use_cases/document_content_use_cases.h"
#include "ui/quillane/business_logic/document/use_cases/document_sharing_use_cases.h"
#include "ui/quillane/business_logic/document/use_cases/sublist_use_cases.h"

#include "devserver/testing/dev_server_process.h"
#include "kit/async/fake_clock.h"
#include "kit/http/testing/await_network.h"
#include "kit/json/json_parse.h"
#include "kit/sql/sql_database.h"
#include "ui/quillane/business_logic/delta_documents/tests/delta_documents_test_support.h"
#include "ui/quillane/business_logic/account/zyn_account_repository.h"
#include "ui/quillane/business_logic/debug_log/zyn_debug_log_repository.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"
#include "ui/quillane/business_logic/offline/job_persistence.h"
#include "ui/quillane/business_logic/realtime/phoenix_quillane_user_socket.h"
#include "ui/quillane/business_logic/realtime/testing/dev_server_endpoint.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/quillane/business_logic/sidebar/sidebar_use_cases.h"
#include "ui/quillane/database/zyn_database.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace quillane::testing {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::ordered_json;
using E = DocumentEvent;

// Builds complete devices, each with its own temporary database, job queue, socket and sync
// engine, and lets them talk through one shared server process. An event given to a device's
// engine is applied to its database and stored as a job; the queue pushes it, and the server's
// answer and broadcasts bring sequence ids, other users' changes and denials back in. Tests bring
// a device online first, then use a full sync to fetch history it has not seen. Since a push
// finishing and its effects arriving are separate moments, tests wait for the resulting rows
// instead of reading them straight after sending.
struct Device {
    Device(const devserver::testing::DevServerProcess& server, devserver::testing::DevServerToken token)
        : user(token), database(dir.path() + QStringLiteral("/") + ZynDatabase::fileName) {
        // Set before the service is built, as the service asks the account for the user id when it
        // needs its channel.
        account->setAccountId(user.userId);
        socket = std::make_shared<PhoenixQuillaneUserSocket>(realtimeEndpointOf(server), [this] {
            QuillaneUserSocketParams params;
            params.token = user.token;
            return params;
        }, errors);
        service = std::make_shared<DocumentsService>(socket, deleter, [this] { return account->accountId(); }, errors, nullptr);
        // Jobs are kept in the device's own database, which is why a test can count the rows of
        // the jobs table to see what is still to be sent.
        queue = std::make_unique<RecoveringPersistentJobQueue>(
            JobReviver({reviver.asFunction()}), std::make_shared<ZynDatabaseJobPersistence>(database),
            [this](std::exception_ptr e, QString) { errors->reports.push_back({kit::describeException(e), {}, {}}); });
        auto factory = std::make_shared<BatchedDocumentEventHandlerFactory>(&database, deleter, account, meetings, updates);
        auto parts = documentsSyncEngineParts(account, handler, documents, deleter, service, factory);
        parts.debugLog = debugLog;
        parts.database = &database;
        parts.errorReporting = errors;
        parts.checker = checker;
        parts.jobQueue = queue.get();
        parts.socket = socket;
        // Wraps the factory to count its use. The capture copies the old factory before the
        // assignment replaces it; capturing parts by reference would make the wrapper call itself.
        parts.batchedHandlerFactory = [this, batched = parts.batchedHandlerFactory]()
            -> QCoro::Task<std::shared_ptr<BatchedEventHandler<DocumentEvent>>> {
            auto handler = co_await batched();
            // A factory may answer with no handler, meaning no batch, and that is not counted.
            if (handler) ++batchedLists;
            co_return handler;
        };
        engine = std::make_unique<ZynSyncEngine<DocumentEvent>>(std::move(parts));
        // Comes last because it needs the engine's refetchedHandler. The queue was given the
        // reviver's function before any kind was registered, so this has to happen before the
        // first job is revived.
        reviver.registerKind<DocumentEvent>(deleter, service, SendEventJobDiagnostics{errors, debugLog}, engine->refetchedHandler());
    }

    // Reads the device's database and not the server's, so an empty result means this device does
    // not hold the list.
    std::optional<Document> list(const QString& id) { return kit::testing::awaitNetwork(documents->getDocumentById(id)); }
    // Needs a query that yields a row with an integer in its first column, such as a count(*),
    // since neither is checked.
    std::int64_t count(const QString& sql) { return std::get<std::int64_t>(database.sql().select(sql).front().values().front()); }

    devserver::testing::DevServerToken user;
    // Has to stay above the database: members are initialised in declaration order and the
    // database path is built from this directory. It also means the directory is removed only
    // after the database is gone.
    QTemporaryDir dir;
    ZynDatabase database;
    std::shared_ptr<RecordingErrorReportingService> errors = std::make_shared<RecordingErrorReportingService>();
    std::shared_ptr<ZynAccountRepository> account = std::make_shared<ZynAccountRepository>(
        AccountSharedPreferences(std::make_shared<StreamingPreferences>(std::make_shared<MemoryPreferencesStore>())));
    std::shared_ptr<ZynDatabaseDocumentsRepository> documents = std::make_shared<ZynDatabaseDocumentsRepository>(&database);
    // The deleter and the engine are given this same checker, while the update deleter below has
    // one of its own.
    std::shared_ptr<EventConsistencyChecker> checker = std::make_shared<EventConsistencyChecker>();
    std::shared_ptr<UpdateDeleter> updates = std::make_shared<UpdateDeleter>(std::make_shared<EventConsistencyChecker>(), &database);
    std::shared_ptr<MeetingsRepository> meetings = std::make_shared<ZynDatabaseMeetingsRepository>(&database);
    // No list is starred in this sidebar, so the unstar step of a deletion sends nothing and
    // needs no sidebar engine.
    std::shared_ptr<UnstarDocumentUseCase> unstar = std::make_shared<UnstarDocumentUseCase>(
        std::make_shared<ZynSidebarRepository>(std::make_shared<SidebarSharedPreferences>(
            std::make_shared<StreamingPreferences>(std::make_shared<MemoryPreferencesStore>()), std::make_shared<RecordingErrorReportingService>())),
        nullptr);
    // Uses checker, documents, unstar and updates in its initialiser, so all four must be declared
    // above it.
    std::shared_ptr<DocumentDeleter> deleter =
        std::make_shared<DocumentDeleter>(checker, documents, std::make_shared<DeltaDocumentPersistence>(std::make_shared<ZynDatabaseDeltaDocumentsRepository>(&database), nullptr),
                                          unstar, updates);
    std::shared_ptr<DocumentsEventHandler> handler = std::make_shared<DocumentsEventHandler>(deleter, account, documents, meetings, updates);
    std::shared_ptr<PhoenixQuillaneUserSocket> socket;
    std::shared_ptr<DocumentsService> service;
    SendEventJobReviver reviver;
    std::unique_ptr<RecoveringPersistentJobQueue> queue;
    // Works with plain pointers to the queue and the database, so it is declared after both and
    // destroyed before them.
    std::unique_ptr<ZynSyncEngine<DocumentEvent>> engine;
    std::shared_ptr<AddDebugLogEntryUseCase> debugLog = std::make_shared<AddDebugLogEntryUseCase>(std::make_shared<ZynDebugLogRepository>());
    // Counts batches, not lists: a first sync that brings in several lists at once still adds 1.
    int batchedLists = 0;
};

class DocumentsSyncRoad : public ::testing::Test {
protected:
    kit::FakeClock clock;
    kit::ClockScope clockScope{clock, clock};
    devserver::testing::DevServerProcess server;

    void SetUp() override { ASSERT_TRUE(server.start()) << server.errorString().toStdString(); }

    // Calling this again with the same address gives the same user a second device with an empty
    // database, which is how the tests get a fresh one.
    std::unique_ptr<Device> device(const QString& email) {
        auto token = server.mintToken(email);
        EXPECT_TRUE(token);
        return std::make_unique<Device>(server, *token);
    }
    // The socket must be connected before the engine can join. This fetches no history; that takes
    // a fullSync.
    void online(Device& d) {
        waitFor(d.socket->connect());
        waitFor(d.engine->join());
        d.engine->resetSyncingStatus();
    }
    // Fetching and applying are two steps, and the events are moved from one to the other.
    void fullSync(Device& d) {
        auto events = waitFor(d.engine->requestSyncEvents());
        waitFor(d.engine->handleSyncEvents(std::move(events)));
    }
    // An empty jobs table means that each push was dealt with, whether accepted or refused. It
    // does not mean that the sequence ids or broadcasts have come back, so callers wait for those
    // separately.
    void sent(Device& d) {
        d.queue->wakeUp();
        ASSERT_TRUE(until([&] { return d.count("SELECT count(*) FROM jobs") == 0; }));
    }
    template <class Pred>
    bool until(Pred done) {
        return kit::testing::networkUntil(clock, done, 30s);
    }
    template <class T>
    T waitFor(QCoro::Task<T> task) {
        return kit::testing::awaitNetwork(std::move(task), 30s);
    }
    static QString newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }
};

TEST_F(DocumentsSyncRoad, AListSharedWithBobReachesHisFileWithItsLinksAndHisRetitleReachesAlice) {
    auto a = device("alice@example.com");
    auto b = device("bob@example.com");
    online(*a);
    online(*b);
    const QString list = newUuid();
    const QString sublist = newUuid();
    // Alice's own database changes at once, before anything has been pushed; the checks on her
    // list and her jobs below depend on that.
    waitFor(a->engine->sendEvent(E::created({.id = sublist, .title = "S"})));
    waitFor(a->engine->sendEvent(E::created({.id = list, .title = "L"})));
    waitFor(a->engine->sendEvent(E::taskAdded({.id = list, .taskId = "t"})));
    waitFor(a->engine->sendEvent(E::sublistAdded({.id = list, .sublistId = sublist})));
    waitFor(a->engine->sendEvent(E::accessGranted({.id = list, .subscriberId = b->user.userId})));
    ASSERT_TRUE(a->list(list));
    // One job for each of the five events sent above.
    EXPECT_EQ(a->count("SELECT count(*) FROM jobs"), 5);
    sent(*a);
    // Sequence ids count per list: creation 1, task 2, sublist 3, share 4. The creation of the
    // sublist belongs to that list's own count.
    ASSERT_TRUE(until([&] { return a->list(list)->sequenceId == 4; }));

    // Bob's first full sync: one batch, the list with its task, sublist and share links.
    fullSync(*b);
    EXPECT_EQ(b->batchedLists, 1);
    ASSERT_TRUE(b->list(list));
    EXPECT_EQ(b->list(list)->title, QStringLiteral("L"));
    EXPECT_EQ(b->list(list)->ownerId, a->user.userId);
    // A list shared by someone else arrives as not yet seen.
    EXPECT_EQ(b->list(list)->isSeen, false);
    EXPECT_EQ(b->count("SELECT count(*) FROM documents_tasks WHERE task_id = 't'"), 1);
    EXPECT_EQ(b->count("SELECT count(*) FROM documents_sublists"), 1);
    EXPECT_EQ(b->count("SELECT count(*) FROM documents_subscribers"), 1);
    EXPECT_TRUE(b->list(sublist)) << "the sublist comes with the shared list";
    // The next full sync is not batched.
    fullSync(*b);
    EXPECT_EQ(b->batchedLists, 1);

    waitFor(b->engine->sendEvent(E::titleChanged({.id = list, .title = "Bob's title"})));
    sent(*b);
    // Alice runs no full sync here, so the new title can only have reached her through the open
    // channel.
    ASSERT_TRUE(until([&] { return a->list(list)->title == QStringLiteral("Bob's title"); }));
    EXPECT_TRUE(a->errors->reports.empty());
}

TEST_F(DocumentsSyncRoad, ASublistMovedOutOfASharedListIsDeniedToWhoLosesIt) {
    auto a = device("alice@example.com");
    auto b = device("bob@example.com");
    online(*a);
    online(*b);
    const QString list = newUuid();
    const QString sublist = newUuid();
    const QString nested = newUuid();
    const QString other = newUuid();
    for (const auto& [id, title] : {std::pair{sublist, "S"}, std::pair{nested, "N"}, std::pair{list, "L"}, std::pair{other, "M"}}) {
        waitFor(a->engine->sendEvent(E::created({.id = id, .title = title})));
    }
    waitFor(a->engine->sendEvent(E::sublistAdded({.id = sublist, .sublistId = nested})));
    waitFor(a->engine->sendEvent(E::sublistAdded({.id = list, .sublistId = sublist})));
    // Only the outer list is shared; Bob's access to S and N follows from their nesting.
    waitFor(a->engine->sendEvent(E::accessGranted({.id = list, .subscriberId = b->user.userId})));
    sent(*a);
    fullSync(*b);
    // Bob must hold both before the move, otherwise their absence afterwards would prove nothing.
    ASSERT_TRUE(b->list(sublist));
    ASSERT_TRUE(b->list(nested)) << "a sublist of the sublist comes too";

    // Alice moves S (with N inside) into M, which Bob cannot see.
    waitFor(a->engine->sendEvent(E::sublistAdded({.id = other, .sublistId = sublist})));
    waitFor(a->engine->sendEvent(E::sublistRemoved({.id = list, .sublistId = sublist, .removeRelationLocally = true})));
    sent(*a);
    // Only S was moved by name. N has to go as well because Bob reached it through S.
    ASSERT_TRUE(until([&] { return !b->list(sublist) && !b->list(nested); })) << "both are denied to Bob";
    EXPECT_TRUE(b->list(list)) << "Bob keeps the shared list";
    // The denial must reach Bob alone, as Alice owns the sublist and still has it inside M.
    EXPECT_TRUE(a->list(sublist)) << "Alice keeps the moved sublist";
    EXPECT_TRUE(a->errors->reports.empty());
}

// The same move through the use case: the rich-text engine changes the two bodies on the
// device, and the server keeps the addition naming the removal's ULID.
TEST_F(DocumentsSyncRoad, AMoveThroughTheUseCaseNamesTheRemovalsUlidOnTheServer) {
    auto a = device("dana@example.com");
    auto b = device("erin@example.com");
    online(*a);
    online(*b);
    const QString list = newUuid();
    const QString sublist = newUuid();
    const QString other = newUuid();
    for (const auto& [id, title] : {std::pair{sublist, "S"}, std::pair{list, "L"}, std::pair{other, "M"}}) {
        waitFor(a->engine->sendEvent(E::created({.id = id, .title = title})));
    }
    waitFor(a->engine->sendEvent(E::sublistAdded({.id = list, .sublistId = sublist})));
    waitFor(a->engine->sendEvent(E::accessGranted({.id = list, .subscriberId = b->user.userId})));
    sent(*a);
    fullSync(*b);
    ASSERT_TRUE(b->list(sublist));

    using N = DeltaDocumentNode;
    auto persistence = std::make_shared<DeltaDocumentPersistence>(std::make_shared<ZynDatabaseDeltaDocumentsRepository>(&a->database), nullptr);
    // The pushes of body changes go to a recording queue, so the rich text changes on the device
    // only, and the server sees just the list events.
    auto realtime = std::make_shared<ZynRealtimeDocumentSyncEngine>(
        persistence, std::make_shared<RecordingPushQueue>(), [](DeltaDocumentPush push) { return std::make_shared<RecordedPush>(std::move(push)); },
        nullptr);
    // The body has to be preloaded before get can be used, since its result is dereferenced
    // straight away.
    const auto bodyOfList = [&](const QString& id) {
        waitFor(persistence->preload(DocumentIdentifier::document(id)));
        return persistence->get(DocumentIdentifier::document(id))->contents;
    };
    // The move works on existing bodies, so they are put in place first: L holds one sublist line,
    // M one paragraph.
    for (const auto& [id, body] : {std::pair{list, bodyOf({N::sublist("line-s", sublist)})}, std::pair{other, bodyOf({N::paragraph("p", "M")})}}) {
        waitFor(persistence->preload(DocumentIdentifier::document(id)));
        persistence->insert(DocumentIdentifier::document(id), body, std::nullopt, 1);
    }
    // The use cases take the engine without owning it.
    const std::shared_ptr<SyncEngine<DocumentEvent>> engine(std::shared_ptr<void>(), a->engine.get());
    MoveSublistUseCase move(a->documents, std::make_shared<AddSublistToDocumentUseCase>(engine), std::make_shared<RemoveSublistFromDocumentUseCase>(engine),
                            std::make_shared<MoveSublistNodeUseCase>(std::make_shared<ZynDatabaseDeltaDocumentsRepository>(&a->database), realtime));
    // Index 1 is the place after M's only paragraph, so M ends up as the paragraph followed by the
    // sublist line.
    waitFor(move.call(sublist, other, AddSublistAnchor::atDocumentIndex(1)));
    sent(*a);
    EXPECT_EQ(bodyOfList(other), bodyOf({N::paragraph("p", "M"), N::sublist("line-s", sublist)})) << "the line keeps its node id";
    // The sublist line was all that L contained, so moving it leaves an empty body.
    EXPECT_EQ(bodyOfList(list), kit::Delta());

    // Reads the server's own database file, because the aim is to see which events it stored and
    // not what a device made of them.
    const auto store = kit::SqlDatabase::open(QDir(server.dataDir()).filePath(QStringLiteral("devserver.sqlite")));
    const auto removed = store->select(QStringLiteral("SELECT ulid FROM events WHERE resource = ?1 AND payload LIKE '%sublistRemoved%'"), {list});
    // Limited to M, because L has a sublistAdded event of its own from the setup.
    const auto added = store->select(QStringLiteral("SELECT payload FROM events WHERE resource = ?1 AND payload LIKE '%sublistAdded%'"), {other});
    ASSERT_EQ(removed.size(), 1u);
    ASSERT_EQ(added.size(), 1u);
    const QString ulid = removed.front().text("ulid");
    // A ULID in text form is 26 characters long. This also rules out an empty string, which the
    // contains check below would accept in any payload.
    EXPECT_EQ(ulid.size(), 26);
    const QString payload = added.front().text("payload");
    // The addition can name the removal only if the removal's ULID was chosen before the addition
    // was written.
    EXPECT_TRUE(payload.contains(QStringLiteral("followedBy")) && payload.contains(ulid)) << payload.toStdString();
    ASSERT_TRUE(until([&] { return !b->list(sublist); })) << "Erin loses the sublist moved out of the list shared with her";
    EXPECT_TRUE(b->list(list));
    EXPECT_TRUE(a->errors->reports.empty());
}

TEST_F(DocumentsSyncRoad, ARefusedPushDropsTheListAndBringsBackTheServersVersion) {
    auto a = device("carol@example.com");
    online(*a);
    const QString list = newUuid();
    waitFor(a->engine->sendEvent(E::created({.id = list, .title = "Kept"})));
    sent(*a);
    // Set after the creation has been sent, so that the single refusal hits the retitle.
    server.control(QStringLiteral("fault"), {{"action", "error"}, {"status", 432}, {"kind", "lists"}, {"event", "Event"}, {"count", 1}});
    waitFor(a->engine->sendEvent(E::titleChanged({.id = list, .title = "Refused"})));
    // The refused title is visible locally at first, since the event is applied before the server
    // has judged it.
    EXPECT_EQ(a->list(list)->title, QStringLiteral("Refused"));
    sent(*a);
    // The list is dropped before it is fetched again, so it may be absent for a while; the first
    // half of the condition keeps the title from being read then.
    ASSERT_TRUE(until([&] { return a->list(list) && a->list(list)->title == QStringLiteral("Kept"); }));
    // The refused retitle took no number, so the list is back at its creation.
    EXPECT_EQ(a->list(list)->sequenceId, 1);
}

TEST_F(DocumentsSyncRoad, AHistoryWithoutItsCreatedEventDoesNotFailTheFirstSync) {
    auto a = device("dave@example.com");
    online(*a);
    const QString list = newUuid();
    const QString headless = newUuid();
    waitFor(a->engine->sendEvent(E::created({.id = list, .title = "Whole"})));
    // The stand-in starts a list at any first event: this one's history has no created event.
    waitFor(a->engine->sendEvent(E::titleChanged({.id = headless, .title = "No start"})));
    sent(*a);
    // With no creation there is no row for the title to change, so even the sending device has no
    // such list.
    EXPECT_FALSE(a->list(headless));

    // The same user on an empty database, so that both histories arrive together in a first sync.
    auto fresh = device("dave@example.com");
    online(*fresh);
    fullSync(*fresh);
    // The batch was begun, even though the headless history kept it from being completed.
    EXPECT_EQ(fresh->batchedLists, 1);
    ASSERT_TRUE(fresh->list(list)) << "the plain handler took the list the batch refused";
    EXPECT_EQ(fresh->list(list)->title, QStringLiteral("Whole"));
    EXPECT_FALSE(fresh->list(headless));
    // The headless history costs one report and nothing more.
    ASSERT_EQ(fresh->errors->reports.size(), 1u);
    EXPECT_TRUE(fresh->errors->reports[0].exception.contains(QStringLiteral("not found"))) << fresh->errors->reports[0].exception.toStdString();
    // Later syncs go on working.
    fullSync(*fresh);
    // Still the single report from the first sync: the headless list does not add another each
    // time.
    EXPECT_EQ(fresh->errors->reports.size(), 1u);
}

// A share goes to the server at once, while the list's creation may still wait in the sharing
// device's queue: the server then keeps the share as the list's first event. Fresh devices of
// both users still take their first sync in one batch, and end with the rows the sharer holds.
TEST_F(DocumentsSyncRoad, AShareThatOvertakesItsListsQueuedCreationStillSyncsFreshDevicesInOneBatch) {
    auto a = device("hana@example.com");
    auto b = device("ivan@example.com");
    online(*a);
    online(*b);
    const QString list = newUuid();
    waitFor(a->engine->sendEvent(E::created({.id = list, .title = "L"})));
    // Goes to the server directly and not through the queue, so it overtakes the creation, which
    // is still a stored job.
    waitFor(a->engine->sendSynchronousEvent(E::accessGranted({.id = list, .subscriberId = b->user.userId})));
    waitFor(a->engine->sendEvent(E::taskAdded({.id = list, .taskId = "t"})));
    sent(*a);
    const auto store = kit::SqlDatabase::open(QDir(server.dataDir()).filePath(QStringLiteral("devserver.sqlite")));
    const auto first = store->select(QStringLiteral("SELECT payload FROM events WHERE resource = ?1 AND sequence_id = 1"), {list});
    ASSERT_EQ(first.size(), 1u);
    // Confirms the premise: without the share as event 1, the rest would test an ordinary history.
    ASSERT_TRUE(first.front().text("payload").contains(QStringLiteral("accessGranted"))) << first.front().text("payload").toStdString();
    // The share is 1, the creation 2 and the task 3.
    ASSERT_TRUE(until([&] { return a->list(list)->sequenceId == 3; }));
    // A copy of the sharer's row, the yardstick for both fresh devices.
    const Document held = *a->list(list);

    for (const auto* email : {"hana@example.com", "ivan@example.com"}) {
        SCOPED_TRACE(email);
        auto fresh = device(QString::fromLatin1(email));
        online(*fresh);
        fullSync(*fresh);
        EXPECT_EQ(fresh->batchedLists, 1);
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(fresh->errors->reports.empty()) << fresh->errors->reports.front().exception.toStdString();
        const auto synced = fresh->list(list);
        ASSERT_TRUE(synced);
        EXPECT_EQ(synced->title, held.title);
        EXPECT_EQ(synced->ownerId, a->user.userId);
        EXPECT_EQ(synced->sequenceId, held.sequenceId);
        EXPECT_EQ(synced->createdAt, held.createdAt);
        // Times must match too, although the history begins with an event older than the creation
        // in sequence.
        EXPECT_EQ(synced->updatedAt, held.updatedAt);
        // True on the owner's fresh device and false on the other user's, so one line covers both
        // rounds.
        EXPECT_EQ(synced->isSeen, fresh->user.userId == a->user.userId);
        EXPECT_EQ(fresh->count("SELECT count(*) FROM documents_tasks WHERE task_id = 't'"), 1);
        // The subscriber is Ivan in both rounds, including on the owner's own device.
        EXPECT_EQ(fresh->count(QStringLiteral("SELECT count(*) FROM documents_subscribers WHERE user_id = '%1'").arg(b->user.userId)), 1);
    }
}

// Token access through the share link, as RequestDocumentAccessUseCase asks for it: a wrong
// token, the right one (the list arrives through the asker's gap fetch), a link turned off, a
// list the server does not know, and no connection at all.
TEST_F(DocumentsSyncRoad, AShareLinksTokenLetsItsHolderIn) {
    auto a = device("erin@example.com");
    auto b = device("frank@example.com");
    auto c = device("gina@example.com");
    online(*a);
    online(*b);
    online(*c);
    const QString list = newUuid();
    waitFor(a->engine->sendEvent(E::created({.id = list, .title = "Open"})));
    waitFor(a->engine->sendEvent(E::shareLinkEnabled({.id = list, .token = "right-token"})));
    sent(*a);
    EXPECT_EQ(a->list(list)->shareLinkToken, QStringLiteral("right-token"));

    // The empty deleter leaves the engine with its device, which must outlive the use case.
    RequestDocumentAccessUseCase bAsks(b->documents, std::shared_ptr<SyncEngine<DocumentEvent>>(b->engine.get(), [](auto*) {}), b->errors);
    EXPECT_EQ(waitFor(bAsks.call(list, "wrong-token")), RequestDocumentAccessResult::deniedInvalidToken);
    EXPECT_FALSE(b->list(list));
    EXPECT_EQ(waitFor(bAsks.call(list, "right-token")), RequestDocumentAccessResult::granted);
    // Being granted access comes before having the list, so its row has to be waited for.
    ASSERT_TRUE(until([&] { return b->list(list).has_value(); }));
    EXPECT_EQ(b->list(list)->title, QStringLiteral("Open"));
    // The same question gets another answer now, because the list is already in this device's
    // database.
    EXPECT_EQ(waitFor(bAsks.call(list, "right-token")), RequestDocumentAccessResult::alreadyHasAccess);

    waitFor(a->engine->sendEvent(E::shareLinkDisabled({.id = list})));
    sent(*a);
    // A third user is needed here: Frank already has access and would not be asked for a token
    // again.
    RequestDocumentAccessUseCase cAsks(c->documents, std::shared_ptr<SyncEngine<DocumentEvent>>(c->engine.get(), [](auto*) {}), c->errors);
    // The token is the one that worked before. With the link off, the answer differs from the one
    // for a wrong token, so the two cases stay distinguishable.
    EXPECT_EQ(waitFor(cAsks.call(list, "right-token")), RequestDocumentAccessResult::deniedOnlyCollaborators);
    EXPECT_EQ(waitFor(cAsks.call(newUuid(), "right-token")), RequestDocumentAccessResult::errorUnknown);
    EXPECT_FALSE(c->list(list));
    // Cuts the connection on purpose, so the last call must report an unreachable server and not a
    // refusal.
    waitFor(c->socket->disconnect());
    EXPECT_EQ(waitFor(cAsks.call(list, "right-token")), RequestDocumentAccessResult::cannotReachServer);
    // The refusals are reported as refused pushes only; the use case reported nothing of its own.
    for (const auto& report : c->errors->reports) {
        // value(0) gives an empty string when there is no fingerprint, so such a report fails the
        // comparison instead of reading out of range.
        EXPECT_EQ(report.fingerprint.value(0), QStringLiteral("websocket")) << report.exception.toStdString();
        EXPECT_FALSE(report.exception.contains(QStringLiteral("right-token")));
    }

    // The stand-in's record of pushes keeps what was sent; the helper's own log lines do not.
    const auto pushed = server.control(QStringLiteral("pushes"), {{"topic", ("lists:" + b->user.userId).toStdString()}}).json()["pushes"];
    ASSERT_FALSE(pushed.empty());
    // Frank's first push is his request with the wrong token, and access requests travel without a
    // ULID.
    EXPECT_FALSE(kit::parseJson(pushed[0]["payload"].get<std::string>()).contains("ulid"));
}

}  // namespace
}  // namespace quillane::testing
