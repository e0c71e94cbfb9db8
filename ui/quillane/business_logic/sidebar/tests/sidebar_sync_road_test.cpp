// The sidebar sync of devices of one user against the stand-in backend on 127.0.0.1: the sidebar
// engine over the record in the preferences, the handler, the sidebar service, socket and job
// queue, driven through the sidebar use cases.
#include "ui/quillane/business_logic/sidebar/sidebar_event_handler.h"
#include "ui/quillane/business_logic/realtime/phoenix_quillane_user_socket.h"
#include "ui/quillane/business_logic/sidebar/sidebar_service.h"
#include "ui/quillane/business_logic/sidebar/sidebar_use_cases.h"
#include "ui/quillane/business_logic/sidebar/sidebar_sync_engine.h"

#include "devserver/testing/dev_server_process.h"
#include "kit/async/fake_clock.h"
#include "kit/http/testing/await_network.h"
#include "kit/sql/sql_database.h"
#include "ui/quillane/business_logic/account/zyn_account_repository.h"
#include "ui/quillane/business_logic/debug_log/zyn_debug_log_repository.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"
#include "ui/quillane/business_logic/offline/job_persistence.h"
#include "ui/quillane/business_logic/realtime/testing/dev_server_endpoint.h"
#include "ui/quillane/business_logic/event_sourcing/testing/sync_road_device.h"
#include "ui/quillane/business_logic/realtime/testing/stand_in_road.h"
#include "ui/quillane/business_logic/settings/streaming_preferences.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/utils/ulid.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quillane::testing {
namespace {

using namespace std::chrono_literals;
using Id = SidebarGroupIdentifier;

struct SidebarRoadDevice : SyncRoadDevice<SidebarEvent> {
    SidebarRoadDevice(const devserver::testing::DevServerProcess& server, devserver::testing::DevServerToken token)
        : SyncRoadDevice(server, token) {
        account->setAccountId(user.userId);
        service = std::make_shared<SidebarService>(socket, account, errors, std::make_shared<WebsocketErrorLogger>(errors));
        SyncEngineParts<SidebarEvent> parts;
        parts.defaultUpdater = [updater = SidebarEventDefaultUpdater(account)](const SidebarEvent& e) { return updater.call(e); };
        parts.eventHandler = [handler = handler](const SidebarEvent& e) { return handler->call(e); };
        parts.referencesProvider = std::make_shared<SidebarEventReferencesProvider>(repository, account);
        parts.listScope = [store = preferences->streamingPreferences()] { return store->deferFlush(); };
        startEngine(std::move(parts), deleter, service);
    }
    std::optional<SidebarState> stored() {
        const auto text = store->getString(kSidebarPreferenceKey);
        if (!text) return std::nullopt;
        return SidebarState::fromJson(kit::parseJson(*text));
    }

    std::shared_ptr<MemoryPreferencesStore> store = std::make_shared<MemoryPreferencesStore>();
    std::shared_ptr<StreamingPreferences> streaming = std::make_shared<StreamingPreferences>(store);
    std::shared_ptr<ZynAccountRepository> account = std::make_shared<ZynAccountRepository>(AccountSharedPreferences(streaming));
    std::shared_ptr<SidebarSharedPreferences> preferences = std::make_shared<SidebarSharedPreferences>(streaming, errors);
    std::shared_ptr<ZynSidebarRepository> repository = std::make_shared<ZynSidebarRepository>(preferences);
    std::shared_ptr<SidebarDeleter> deleter = std::make_shared<SidebarDeleter>(repository, checker);
    // Over a snapshot it takes, the changes still waiting in this device's queue.
    std::shared_ptr<SidebarEventHandler> handler = std::make_shared<SidebarEventHandler>(
        repository, errors, [this](const QString& id) { return waitingLocalEventsInQueue<SidebarEvent>(&database, queue.get())(id); });
    std::shared_ptr<SidebarService> service;
};

class SidebarSyncRoad : public StandInRoad<SidebarRoadDevice> {
protected:
    std::optional<devserver::testing::DevServerToken> alice;

    void SetUp() override {
        StandInRoad::SetUp();
        if (HasFatalFailure()) return;
        alice = server.mintToken(QStringLiteral("alice@example.com"));
        ASSERT_TRUE(alice);
    }
    std::unique_ptr<SidebarRoadDevice> device() { return std::make_unique<SidebarRoadDevice>(server, *alice); }
    void fault(int status) {
        server.control(QStringLiteral("fault"), {{"action", "error"}, {"status", status}, {"kind", "sidebar"}, {"count", 1}});
    }
};

TEST_F(SidebarSyncRoad, ANewAccountsSidebarArrangedOnOneDeviceReachesTheOthers) {
    auto a = device();
    online(*a);
    catchUp(*a);
    // A new account: the three pages in the top items; the migration after the sync finds its groups.
    const SidebarGroups fresh{{Id::topItems(), {SidebarItem::page(SidebarPageType::inbox), SidebarItem::page(SidebarPageType::today),
                                                SidebarItem::page(SidebarPageType::allTasks)}},
                              {Id::more(), {}, false},
                              {Id::lastViewed(), {}, true}};
    EXPECT_EQ(a->repository->sidebarGroups(), fresh);
    waitFor(MaybeMigrateItemsFromMoreToTopItemsUseCase(a->repository, a->engine).call());

    waitFor(CreateSidebarGroupUseCase(a->repository, a->engine).call("work"));
    waitFor(RenameSidebarGroupUseCase(a->repository, a->engine).call("work", "Work"));
    waitFor(StarDocumentUseCase(a->repository, a->engine).call("L1", Id::custom("work")));
    waitFor(StarDocumentUseCase(a->repository, a->engine).call("L2"));
    waitFor(MoveSidebarGroupUseCase(a->repository, a->engine).call("work", QStringLiteral("L2")));
    const SidebarGroups arranged = a->repository->sidebarGroups();
    ASSERT_EQ(arranged.size(), 5u);
    EXPECT_EQ(arranged[0], (SidebarGroup{Id::standaloneList(), {SidebarItem::document("L2")}}));
    EXPECT_EQ(arranged[1], (SidebarGroup{Id::custom("work"), {SidebarItem::document("L1")}, true, QStringLiteral("Work")}));
    // Applied and on disk at once, before the jobs ran.
    EXPECT_EQ(a->stored()->sidebarGroups, arranged);
    EXPECT_EQ(a->jobs(), 5);
    a->queue->wakeUp();
    ASSERT_TRUE(until([&] { return a->jobs() == 0 && a->repository->sequenceId() == 5; }));

    auto b = device();
    online(*b);
    catchUp(*b);
    EXPECT_EQ(b->repository->sequenceId(), 5);
    EXPECT_EQ(b->stored()->sequenceId, 5);
    // The server keeps sections apart from the fixed groups: they come after them.
    const SidebarGroups expected{fresh[0], fresh[1], fresh[2], arranged[0], arranged[1]};
    EXPECT_EQ(b->repository->sidebarGroups(), expected);
    EXPECT_TRUE(b->errors->reports.empty());
}

TEST_F(SidebarSyncRoad, AMoveOfASectionTheSidebarLacksStillEndsTheCatchUp) {
    auto a = device();
    auto b = device();
    online(*a);
    online(*b);
    catchUp(*a);
    waitFor(CreateSidebarGroupUseCase(a->repository, a->engine).call("s0"));
    a->queue->wakeUp();
    ASSERT_TRUE(until([&] { return a->jobs() == 0 && a->repository->sequenceId() == 1; }));
    catchUp(*b);
    ASSERT_EQ(b->repository->sequenceId(), 1);
    waitFor(b->engine->leave());
    // The server holds a move of a section this sidebar never had.
    SidebarEvent ghost(SidebarEvent::GroupMoved{"ghost", std::nullopt}, a->user.userId);
    EXPECT_EQ(waitFor(a->service->sendEvent(ghost, UlidGenerator::create())), EventResponse::success());
    waitFor(CreateSidebarGroupUseCase(a->repository, a->engine).call("s1"));
    a->queue->wakeUp();
    ASSERT_TRUE(until([&] { return a->jobs() == 0 && a->repository->sequenceId() == 3; }));

    waitFor(b->engine->join());
    catchUp(*b);
    EXPECT_EQ(b->repository->sequenceId(), 3);
    EXPECT_EQ(b->stored()->sequenceId, 3);
    EXPECT_EQ(b->repository->sidebarGroups().front().identifier, Id::custom("s1"));
    ASSERT_EQ(b->errors->reports.size(), 1u);
    EXPECT_EQ(b->errors->reports.front().fingerprint, (QStringList{"sidebar", "event handler"}));
}

// Changes made here wait to go out while the other device moves the server on: the newer
// snapshot of the next catch-up replaces the groups and the waiting changes are applied again
// over it, so they do not vanish before they are acknowledged, and afterwards both devices hold
// the same groups.
TEST_F(SidebarSyncRoad, ChangesWaitingToGoOutSurviveANewerSnapshot) {
    auto a = device();
    auto b = device();
    online(*a);
    catchUp(*a);
    waitFor(a->engine->leave());
    // A, off the channel and its queue asleep: a section with a list in it.
    waitFor(CreateSidebarGroupUseCase(a->repository, a->engine).call("mine"));
    waitFor(StarDocumentUseCase(a->repository, a->engine).call("L1", Id::custom("mine")));
    ASSERT_EQ(a->jobs(), 2);
    online(*b);
    catchUp(*b);
    waitFor(CreateSidebarGroupUseCase(b->repository, b->engine).call("theirs"));
    waitFor(StarDocumentUseCase(b->repository, b->engine).call("L2"));
    b->queue->wakeUp();
    ASSERT_TRUE(until([&] { return b->jobs() == 0 && b->repository->sequenceId() == 2; }));

    waitFor(a->engine->join());
    catchUp(*a);
    EXPECT_EQ(a->repository->sequenceId(), 2);
    const SidebarGroups caughtUp = a->repository->sidebarGroups();
    const auto mine = SidebarGroupsExtension::customGroupIndex(caughtUp, "mine");
    ASSERT_TRUE(mine);
    EXPECT_EQ(caughtUp[*mine].items, std::vector<SidebarItem>{SidebarItem::document("L1")});
    EXPECT_TRUE(SidebarGroupsExtension::customGroupIndex(caughtUp, "theirs"));
    EXPECT_TRUE(SidebarGroupsExtension::customGroupIndex(caughtUp, "L2"));
    EXPECT_EQ(a->stored()->sidebarGroups, caughtUp);
    EXPECT_EQ(a->jobs(), 2);

    a->queue->wakeUp();
    ASSERT_TRUE(until([&] { return a->jobs() == 0 && a->repository->sequenceId() == 4 && b->repository->sequenceId() == 4; }));
    EXPECT_EQ(a->repository->sidebarGroups(), caughtUp);
    // B took A's changes live: the same section first, the same groups (a snapshot lists the
    // fixed groups before the sections, so B's own order of the rest may differ).
    const SidebarGroups onB = b->repository->sidebarGroups();
    ASSERT_EQ(onB.size(), caughtUp.size());
    EXPECT_EQ(onB.front(), caughtUp.front());
    for (const auto& group : caughtUp) EXPECT_NE(std::find(onB.begin(), onB.end(), group), onB.end()) << group.toString().toStdString();
    EXPECT_TRUE(a->errors->reports.empty());
}

TEST_F(SidebarSyncRoad, ScriptedStatusesEndRetryOrResetTheSidebar) {
    auto a = device();
    online(*a);
    catchUp(*a);
    waitFor(CreateSidebarGroupUseCase(a->repository, a->engine).call("s1"));
    a->queue->wakeUp();
    ASSERT_TRUE(until([&] { return a->jobs() == 0 && a->repository->sequenceId() == 1; }));
    fault(409);
    waitFor(RenameSidebarGroupUseCase(a->repository, a->engine).call("s1", "Ignored"));
    ASSERT_TRUE(until([&] { return a->jobs() == 0; }));
    EXPECT_EQ(a->repository->sequenceId(), 1);
    fault(500);
    waitFor(RenameSidebarGroupUseCase(a->repository, a->engine).call("s1", "Retried"));
    ASSERT_TRUE(until([&] { return a->jobs() == 0 && a->repository->sequenceId() == 2; }));
    // 422: the sidebar goes back to 0 and takes the server's snapshot, which never had the refusal.
    fault(422);
    waitFor(RenameSidebarGroupUseCase(a->repository, a->engine).call("s1", "Refused"));
    ASSERT_TRUE(until([&] {
        const auto groups = a->repository->sidebarGroups();
        const auto index = SidebarGroupsExtension::customGroupIndex(groups, "s1");
        return a->jobs() == 0 && index && groups[*index].title == QStringLiteral("Retried");
    }));
    EXPECT_EQ(a->repository->sequenceId(), 2);
}

TEST_F(SidebarSyncRoad, ABroadcastOfAnUnknownGroupIsReportedAndChangesNothing) {
    auto a = device();
    online(*a);
    catchUp(*a);
    const SidebarGroups before = a->repository->sidebarGroups();
    const std::int64_t sequence = a->repository->sequenceId();
    const std::string topic = QStringLiteral("sidebar:%1").arg(a->user.userId).toStdString();
    const std::string uuid = a->user.userId.toStdString();
    const auto broadcast = [&](nlohmann::ordered_json payload) {
        server.control(QStringLiteral("broadcast"), {{"topic", topic}, {"event", "Event"}, {"payload", std::move(payload)}});
    };
    broadcast({{"uuid", uuid}, {"ulid", "01ARZ3NDEKTSV4RRFFQ69G5FAV"}, {"sequenceId", sequence + 1},
               {"itemAdded", {{"group", "sidebarz"}, {"item", {{"type", "list"}, {"uuid", "L9"}}}}}});
    // A later event still arrives, in order after the refused one that never counted.
    broadcast({{"uuid", uuid}, {"ulid", "01ARZ3NDEKTSV4RRFFQ69G5FAW"}, {"sequenceId", sequence + 1},
               {"sectionCreated", {{"sectionUuid", "s7"}, {"title", "Later"}}}});
    ASSERT_TRUE(until([&] { return a->repository->sequenceId() == sequence + 1; }));
    SidebarGroups expected = before;
    expected.insert(expected.begin(), SidebarGroup{Id::custom("s7"), {}, true, QStringLiteral("Later")});
    EXPECT_EQ(a->repository->sidebarGroups(), expected);
    EXPECT_EQ(a->stored()->sidebarGroups, expected);
    ASSERT_EQ(a->errors->reports.size(), 1u);
    EXPECT_EQ(a->errors->reports.front().fingerprint, (QStringList{"SidebarService", "watchEvents"}));
    EXPECT_EQ(a->errors->reports.front().exception, "ArgumentError: Unknown sidebar group");
}

// A join the server refuses leaves the sidebar free to join again: the next join tries anew and
// the service then hands out its events.
TEST_F(SidebarSyncRoad, ARefusedJoinFailsAndTheNextJoinTriesAgain) {
    auto a = device();
    waitFor(a->socket->connect());
    server.control(QStringLiteral("join-fault"), {{"kind", "sidebar"}, {"payload", {{"status", 500}, {"detail", "busy"}}}});
    EXPECT_THROW(waitFor(a->service->join()), FailedToJoinChannelException);
    EXPECT_ANY_THROW(a->service->watchEvents());
    waitFor(a->service->join());
    EXPECT_NO_THROW(a->service->watchEvents());
    waitFor(a->service->leave());
}

}  // namespace
}  // namespace quillane::testing
