#include "ui/quillane/business_logic/event_sourcing/tests/sync_fixture.h"

#include "kit/sql/testing/fault_vfs.h"

namespace quillane::testing {
namespace {

using namespace std::chrono_literals;

using SyncEngineTest = SyncFixture;

TEST_F(SyncEngineTest, SendEventAppliesAndStoresItsJobTogether) {
    run(engine->sendEvent(titled("a", std::nullopt, "first")));
    EXPECT_EQ(items(), (std::map<QString, QString>{{"a", "first"}}));
    EXPECT_EQ(storedJobs(), 1u);
    auto entries = debugLogRepository->watchLogEntries();
    std::vector<QString> titles;
    auto sub = entries.listen([&](const DebugLogEntry& e) { titles.push_back(e.title); });
    EXPECT_EQ(titles, std::vector<QString>{"Queueing TestEvent"});

    // A failing handler stores no job; a job that cannot be stored undoes the local change.
    EXPECT_ANY_THROW(run(engine->sendEvent(titled("b", std::nullopt, "fail"))));
    EXPECT_EQ(storedJobs(), 1u);

    registerReviver = false;
    build();
    EXPECT_THROW(run(engine->sendEvent(titled("c", std::nullopt, "never sent"))), kit::StateError);
    EXPECT_EQ(items().count("c"), 0u);
    EXPECT_EQ(storedJobs(), 1u);
}

TEST_F(SyncEngineTest, HeldEventsGoOutInWindowsOnceTheSyncEnds) {
    run(engine->join());
    service->incoming.add(titled("a", 1, "during sync"));
    clock.elapse(2s);
    EXPECT_TRUE(items().empty());

    auto fetched = run(engine->requestSyncEvents());
    EXPECT_TRUE(fetched.empty());
    service->incoming.add(titled("b", 1, "also held"));
    run(engine->handleSyncEvents({}));
    EXPECT_EQ(engine->currentStatus(), SyncingStatus::notSyncing);
    clock.elapse(499ms);
    EXPECT_TRUE(items().empty());
    clock.elapse(1ms);
    settle();
    EXPECT_EQ(items(), (std::map<QString, QString>{{"a", "during sync"}, {"b", "also held"}}));

    // leave() drops what is held and returns to holding until the next sync ends.
    run(engine->leave());
    EXPECT_EQ(engine->currentStatus(), SyncingStatus::initial);
    run(engine->join());
    service->incoming.add(titled("c", 1, "after rejoin"));
    clock.elapse(1s);
    EXPECT_EQ(items().count("c"), 0u);
}

TEST_F(SyncEngineTest, AGapFetchesMissingEventsAndDeletesWhatStaysInconsistent) {
    run(engine->join());
    engine->resetSyncingStatus();
    checker->update({{"a", 1}, {"b", 1}, {"c", 4}});
    // a is consistent; b has a gap the fetch fills; c has a gap the fetch does not fill.
    service->fetches.push_back({titled("b", 2, "b2"), titled("c", 9, "c9")});
    service->incoming.add(titled("b", 3, "b3"));
    service->incoming.add(titled("a", 2, "a2"));
    service->incoming.add(titled("c", 6, "c6"));
    clock.elapse(500ms);
    settle();
    ASSERT_EQ(service->requests.size(), 1u);
    EXPECT_EQ(service->requests[0], (std::vector<EventReference>{{"b", 1}, {"c", 4}}));
    // The fetched b2 completes b's history; b3 of the window is dropped with the inconsistent ones.
    EXPECT_EQ(items(), (std::map<QString, QString>{{"a", "a2"}, {"b", "b2"}}));
    EXPECT_EQ(deleter->deleted, std::vector<QString>{"c"});
    EXPECT_EQ(checker->lastSequenceId("c"), std::nullopt);
}

TEST_F(SyncEngineTest, SyncEventsWithAGapHandedBackInsideTheCallersTransactionFetchOutsideIt) {
    checker->update({{"a", 1}});
    service->fetches.push_back({titled("a", 2, "a2")});
    service->pendingRequest = kit::Completer<void>();
    auto sync = database.sql().awaitingTransaction([this]() -> QCoro::Task<> {
        std::vector<TestEvent> events{titled("a", 3, "a3")};
        co_await engine->handleSyncEvents(std::move(events));
        throw kit::Exception(QStringLiteral("a later step of the sync failed"));
    });
    ASSERT_EQ(service->requests.size(), 1u);
    // While the sync waits for the server, a window's write must not land in its transaction.
    EXPECT_FALSE(database.sql().writesAllowed());
    auto window = database.sql().locked([this] {
        database.sql().execute(QStringLiteral("INSERT INTO test_items (id, title) VALUES ('w', 'window')"));
    });
    service->pendingRequest->complete();
    EXPECT_ANY_THROW(run(std::move(sync)));
    run(std::move(window));
    // The sync's own writes rolled back with it; the window's write stayed.
    EXPECT_EQ(items(), (std::map<QString, QString>{{"w", "window"}}));
}

TEST_F(SyncEngineTest, AFailedBatchForgetsTheSequenceIdsItRolledBack) {
    run(engine->join());
    engine->resetSyncingStatus();
    checker->update({{"a", 1}});
    EXPECT_ANY_THROW(run(engine->handleEvents({titled("a", 2, "fail")})));
    EXPECT_EQ(checker->lastSequenceId("a"), 1);
    EXPECT_TRUE(items().empty());
    // The same event again is applied, not mistaken for a repeat.
    run(engine->handleEvents({titled("a", 2, "ok")}));
    EXPECT_EQ(items(), (std::map<QString, QString>{{"a", "ok"}}));
    EXPECT_EQ(checker->lastSequenceId("a"), 2);
}

// Changes acknowledged here and still waiting in the queue keep their resource's row over older
// events of it that come in: the catch-up after a restart brings back what was sent just before
// it, another device's change arrives live. Once the jobs are gone, incoming events win again.
TEST_F(SyncEngineTest, ChangesWaitingInTheQueueStayOverOlderEventsOfTheirResource) {
    // The domain applies its waiting events again, but for those it marks as applied once.
    reappliedWhileWaiting = [](const TestEvent& e) { return !e.title.startsWith(QStringLiteral("once ")); };
    build();
    run(engine->handleEvents({titled("a", 1, "one"), titled("b", 1, "one")}));
    run(engine->sendEvent(titled("a", std::nullopt, "two")));
    run(engine->sendEvent(titled("a", std::nullopt, "three")));
    run(engine->sendEvent(titled("b", std::nullopt, "once b")));
    ASSERT_EQ(storedJobs(), 3u);

    // The helper dies before the answer to "two" is handled and comes back over the same file;
    // the catch-up brings "two" (which reached the server) and another device's change of b.
    build();
    references->references = {{"a", 1}, {"b", 1}};
    service->fetches.push_back({titled("a", 2, "two"), titled("b", 2, "theirs")});
    run(engine->handleSyncEvents(run(engine->requestSyncEvents())));
    EXPECT_EQ(items(), (std::map<QString, QString>{{"a", "three"}, {"b", "theirs"}}));

    // Live: another device's change of a while its jobs still wait.
    run(engine->join());
    service->incoming.add(titled("a", 3, "live"));
    clock.elapse(500ms);
    settle();
    EXPECT_EQ(items().at("a"), "three");

    // The queue sends the jobs; the server's answers record sequence ids only.
    queue->wakeUp();
    for (int i = 0; i < 20 && storedJobs() > 0; ++i) settle();
    ASSERT_EQ(storedJobs(), 0u);
    EXPECT_EQ(service->sent.size(), 3u);
    service->incoming.add(titled("a", 4, "later"));
    clock.elapse(500ms);
    settle();
    EXPECT_EQ(items().at("a"), "later");
}

// The database file behind a fault-injecting file system: writes fail on demand as on a full
// disk or a failing one.
struct HeldEventsTest : SyncFixture {
    kit::testing::FaultVfs vfs;
};

// What the user does while the file refuses writes is kept, in the order it was done, and stored
// once the file takes writes again: each event applied and its job stored once, each sent once;
// the refusal is reported once. A failure of another kind still reaches the caller.
TEST_F(HeldEventsTest, EventsTheFileRefusesAreKeptInOrderAndStoredOnceItTakesWritesAgain) {
    for (const int code : {SQLITE_FULL, SQLITE_IOERR_WRITE}) {
        SCOPED_TRACE(code);
        database.sql().execute(QStringLiteral("DELETE FROM test_items"));
        service->sent.clear();
        errors->warnings.clear();
        run(engine->sendEvent(titled("a", std::nullopt, "first")));
        vfs.failWrites(code);
        run(engine->sendEvent(titled("b", std::nullopt, "while full")));
        run(engine->sendEvent(titled("a", std::nullopt, "renamed while full")));
        EXPECT_EQ(engine->heldEventCount(), 2u);
        EXPECT_EQ(items(), (std::map<QString, QString>{{"a", "first"}}));
        EXPECT_EQ(storedJobs(), 1u);
        // Tried again while the file still refuses: nothing lost, nothing stored twice.
        clock.elapse(3 * ZynSyncEngineCore::heldEventsRetryPeriod);
        settle();
        EXPECT_EQ(engine->heldEventCount(), 2u);
        EXPECT_EQ(storedJobs(), 1u);
        EXPECT_EQ(errors->warnings.size(), 1u);

        vfs.allowWrites();
        clock.elapse(ZynSyncEngineCore::heldEventsRetryPeriod);
        settle();
        EXPECT_EQ(engine->heldEventCount(), 0u);
        EXPECT_EQ(items(), (std::map<QString, QString>{{"a", "renamed while full"}, {"b", "while full"}}));
        EXPECT_EQ(storedJobs(), 3u);
        queue->wakeUp();
        for (int i = 0; i < 20 && storedJobs() > 0; ++i) settle();
        EXPECT_EQ(storedJobs(), 0u);
        std::vector<QString> sent;
        for (const auto& e : service->sent) sent.push_back(e.title);
        EXPECT_EQ(sent, (std::vector<QString>{"first", "while full", "renamed while full"}));
        queue->putToSleep();
    }
    EXPECT_THROW(run(engine->sendEvent(titled("c", std::nullopt, "fail"))), kit::Exception);
    EXPECT_EQ(engine->heldEventCount(), 0u);
}

// A window's event the file refuses is named by the ULID it is held under, so that its window
// keeps it and can hand it to the next engine, should this one end before the file takes it;
// waitUntilStored waits until it landed. Sent again under that ULID while held, after the engine
// ended unstored, or once stored with its job still queued, it is held, stored and sent once.
TEST_F(HeldEventsTest, AWindowsEventHeldInMemoryIsNamedAndSentAgainItIsStoredAndSentOnce) {
    const auto send = [this](const QString& title, std::optional<QString> ulid, bool again) {
        return run(engine->sendWindowEvent(titled("a", std::nullopt, title), std::move(ulid), again));
    };
    const auto sentTitles = [this] {
        std::vector<QString> titles;
        for (const auto& e : service->sent) titles.push_back(e.title);
        return titles;
    };
    EXPECT_EQ(send("stored", std::nullopt, false), std::nullopt);
    vfs.failWrites(SQLITE_FULL);
    const std::optional<QString> held = send("while full", std::nullopt, false);
    ASSERT_TRUE(held);
    EXPECT_EQ(send("while full", held, true), held);
    EXPECT_EQ(engine->heldEventCount(), 1u);
    bool landed = false;
    bool failed = false;
    const auto wait = [&](QStringList ulids) -> QCoro::Task<> {
        try {
            co_await engine->waitUntilStored(std::move(ulids));
            landed = true;
        } catch (const kit::Exception&) {
            failed = true;
        }
    };
    kit::startDetached(wait({*held}));
    clock.elapse(3 * ZynSyncEngineCore::heldEventsRetryPeriod);
    settle();
    EXPECT_FALSE(landed);

    // The engine ends while the file still refuses: the wait fails, nothing was stored, and the
    // next engine over the same file holds the event the window sends again.
    build();
    settle();
    EXPECT_TRUE(failed);
    EXPECT_FALSE(landed);
    EXPECT_EQ(items(), (std::map<QString, QString>{{"a", "stored"}}));
    EXPECT_EQ(send("while full", held, true), held);
    EXPECT_EQ(engine->heldEventCount(), 1u);
    failed = false;
    kit::startDetached(wait({*held, QStringLiteral("01ARZ3NDEKTSV4RRFFQ69G5FAV")}));
    vfs.allowWrites();
    clock.elapse(ZynSyncEngineCore::heldEventsRetryPeriod);
    settle();
    EXPECT_TRUE(landed);
    EXPECT_FALSE(failed);
    EXPECT_EQ(engine->heldEventCount(), 0u);
    EXPECT_EQ(items(), (std::map<QString, QString>{{"a", "while full"}}));
    EXPECT_EQ(storedJobs(), 2u);

    // Its window did not learn that it landed before this engine ended: sent again, it is not
    // applied over what came after it, nor queued a second time.
    run(engine->sendEvent(titled("a", std::nullopt, "after")));
    build();
    EXPECT_EQ(send("while full", held, true), std::nullopt);
    EXPECT_EQ(items(), (std::map<QString, QString>{{"a", "after"}}));
    EXPECT_EQ(storedJobs(), 3u);
    queue->wakeUp();
    for (int i = 0; i < 20 && storedJobs() > 0; ++i) settle();
    EXPECT_EQ(storedJobs(), 0u);
    EXPECT_EQ(sentTitles(), (std::vector<QString>{"stored", "while full", "after"}));
}

// The domain's own store beyond the database (the account's preferences file) keeps a change its
// file refused in memory only, though the database took the event and its job: the window's event
// is held until that store wrote it. Sent again to the next engine (whose store lacks it, here
// the test table), it is applied again there without a second job, and held as long.
TEST_F(HeldEventsTest, AWindowsEventItsDomainsOwnStoreKeepsInMemoryOnlyIsHeldUntilTheStoreWroteIt) {
    bool unwritten = true;
    unwrittenElsewhere = [&unwritten] { return unwritten; };
    build();
    const auto send = [this](std::optional<QString> ulid, bool again) {
        return run(engine->sendWindowEvent(titled("a", std::nullopt, "setting"), std::move(ulid), again));
    };
    const std::optional<QString> held = send(std::nullopt, false);
    ASSERT_TRUE(held);
    EXPECT_EQ(storedJobs(), 1u);
    EXPECT_EQ(engine->heldEventCount(), 0u);

    database.sql().execute(QStringLiteral("DELETE FROM test_items"));
    build();
    EXPECT_EQ(send(held, true), held);
    EXPECT_EQ(items(), (std::map<QString, QString>{{"a", "setting"}}));
    EXPECT_EQ(storedJobs(), 1u);
    bool landed = false;
    const auto wait = [&]() -> QCoro::Task<> {
        QStringList ulids{*held};
        co_await engine->waitUntilStored(std::move(ulids));
        landed = true;
    };
    kit::startDetached(wait());
    clock.elapse(3 * ZynSyncEngineCore::heldEventsRetryPeriod);
    settle();
    EXPECT_FALSE(landed);
    unwritten = false;
    clock.elapse(ZynSyncEngineCore::heldEventsRetryPeriod);
    settle();
    EXPECT_TRUE(landed);
    EXPECT_EQ(send(std::nullopt, false), std::nullopt) << "written: a new event is stored";
    queue->wakeUp();
    for (int i = 0; i < 20 && storedJobs() > 0; ++i) settle();
    EXPECT_EQ(service->sent.size(), 2u);
}

// A synchronous send the server took while the file refuses writes reports no failure (the server
// has the change): it says so once, keeps the change in memory and stores it once the file takes
// writes again, without sending it a second time.
TEST_F(HeldEventsTest, ASynchronousSendTheServerTookIsKeptWhenTheFileRefusesItAndNotReportedAsFailed) {
    run(engine->join());
    service->responses = {EventResponse::success()};
    vfs.failWrites(SQLITE_FULL);
    EXPECT_NO_THROW(run(engine->sendSynchronousEvent(titled("a", std::nullopt, "on the server"))));
    EXPECT_EQ(service->sent.size(), 1u);
    EXPECT_TRUE(items().empty());
    EXPECT_EQ(engine->heldEventCount(), 1u);
    ASSERT_EQ(errors->warnings.size(), 1u);
    EXPECT_TRUE(errors->warnings[0].contains(QStringLiteral("it is on the server"))) << errors->warnings[0].toStdString();
    clock.elapse(3 * ZynSyncEngineCore::heldEventsRetryPeriod);
    settle();
    EXPECT_EQ(engine->heldEventCount(), 1u);

    vfs.allowWrites();
    clock.elapse(ZynSyncEngineCore::heldEventsRetryPeriod);
    settle();
    EXPECT_EQ(engine->heldEventCount(), 0u);
    EXPECT_EQ(items(), (std::map<QString, QString>{{"a", "on the server"}}));
    EXPECT_EQ(storedJobs(), 0u);
    EXPECT_EQ(service->sent.size(), 1u);
}

// A send the server refuses is not put back over the server's version fetched after the refusal:
// the job on its way is not one that waits.
TEST_F(SyncEngineTest, ARefusedSendIsNotAppliedAgainOverTheServersVersion) {
    reappliedWhileWaiting = [](const TestEvent&) { return true; };
    build();
    run(engine->handleEvents({titled("a", 1, "one")}));
    run(engine->sendEvent(titled("a", std::nullopt, "refused")));
    service->responses = {EventResponse::discard(404)};
    service->fetches.push_back({titled("a", 1, "server's")});
    queue->wakeUp();
    for (int i = 0; i < 20 && storedJobs() > 0; ++i) settle();
    ASSERT_EQ(storedJobs(), 0u);
    EXPECT_EQ(deleter->deleted, std::vector<QString>{"a"});
    EXPECT_EQ(items(), (std::map<QString, QString>{{"a", "server's"}}));
}

TEST_F(SyncEngineTest, JoinIsSharedAndRetriedAfterAFailure) {
    service->pendingJoin = kit::Completer<void>();
    auto first = engine->join();
    auto second = engine->join();
    service->pendingJoin->complete();
    service->pendingJoin.reset();
    run(std::move(first));
    run(std::move(second));
    EXPECT_EQ(service->joins, 1);

    run(engine->leave());
    service->failJoin = true;
    EXPECT_ANY_THROW(run(engine->join()));
    service->failJoin = false;
    run(engine->join());
    EXPECT_EQ(service->joins, 3);
}

TEST_F(SyncEngineTest, SynchronousSendsApplyOnlyWhatTheServerAccepted) {
    // A connection lost after the channel joined fails the send at once.
    run(engine->join());
    connection->connected = false;
    EXPECT_THROW(run(engine->sendSynchronousEvent(titled("a", std::nullopt, "x"))), CannotReachServerException);
    EXPECT_TRUE(service->sent.empty());

    connection->connected = true;
    service->responses = {EventResponse::ignore(), EventResponse::discard(404), EventResponse::retry("timeout"),
                          EventResponse::success()};
    run(engine->sendSynchronousEvent(titled("a", std::nullopt, "ignored")));
    try {
        run(engine->sendSynchronousEvent(titled("a", std::nullopt, "rejected")));
        FAIL();
    } catch (const ServerRejectedEventException& e) {
        EXPECT_EQ(e.errorCode(), 404);
    }
    EXPECT_THROW(run(engine->sendSynchronousEvent(titled("a", std::nullopt, "retry"))), CannotReachServerException);
    EXPECT_TRUE(items().empty());
    run(engine->sendSynchronousEvent(titled("a", std::nullopt, "accepted")));
    EXPECT_EQ(items(), (std::map<QString, QString>{{"a", "accepted"}}));
    EXPECT_EQ(service->sendTimeouts.back(), std::chrono::milliseconds(3000));
    EXPECT_EQ(storedJobs(), 0u);
    // The accepted event was applied under the write lock, as every other apply.
    EXPECT_EQ(appliedInTransaction, std::vector<bool>{true});
}

// A synchronous send made while the channel joins (a connection that has just come up joins its
// channels one by one) waits for the join and goes out once joined; a join that fails, or that
// has not ended within the send's timeout, fails the send as unreachable with nothing sent.
TEST_F(SyncEngineTest, ASynchronousSendMadeWhileTheChannelJoinsWaitsForTheJoin) {
    struct Case {
        const char* title;
        bool joinFails;
        bool joinEndsInTime;
        // The send is made before the connection is up, the join starting only once it is.
        bool beforeTheConnection;
    };
    for (const Case& c : {Case{"joined", false, true, false}, Case{"join failed", true, true, false}, Case{"join too slow", false, false, false},
                          Case{"joined", false, true, true}, Case{"join too slow", false, false, true}}) {
        SCOPED_TRACE(std::string(c.title) + (c.beforeTheConnection ? " before the connection" : ""));
        service->sent.clear();
        service->pendingJoin = kit::Completer<void>();
        connection->connected = !c.beforeTheConnection;
        std::optional<QCoro::Task<>> early;
        if (c.beforeTheConnection) early = engine->sendSynchronousEvent(titled("a", std::nullopt, c.title));
        connection->connected = true;
        auto joining = engine->join();
        auto sending = early ? std::move(*early) : engine->sendSynchronousEvent(titled("a", std::nullopt, c.title));
        clock.elapse(ZynSyncEngineCore::synchronousSendTimeout - std::chrono::milliseconds(1));
        settle();
        EXPECT_TRUE(service->sent.empty()) << "nothing goes out while the channel joins";
        if (!c.joinEndsInTime) {
            clock.elapse(std::chrono::milliseconds(1));
            EXPECT_THROW(run(std::move(sending)), CannotReachServerException);
        }
        service->failJoin = c.joinFails;
        service->pendingJoin->complete();
        service->pendingJoin.reset();
        if (c.joinFails) {
            EXPECT_ANY_THROW(run(std::move(joining)));
        } else {
            run(std::move(joining));
        }
        if (c.joinEndsInTime && c.joinFails) {
            EXPECT_THROW(run(std::move(sending)), CannotReachServerException);
        }
        if (c.joinEndsInTime && !c.joinFails) {
            run(std::move(sending));
            EXPECT_EQ(service->sent.size(), 1u);
            EXPECT_EQ(items(), (std::map<QString, QString>{{"a", "joined"}}));
        } else {
            EXPECT_TRUE(service->sent.empty());
        }
        service->failJoin = false;
        run(engine->leave());
    }
    EXPECT_EQ(items(), (std::map<QString, QString>{{"a", "joined"}}));
}

// A batched handler that fails after applying nothing, and counts its calls.
class FailingBatch final : public BatchedEventHandler<TestEvent> {
public:
    int calls = 0;
    QCoro::Task<> call(const std::vector<TestEvent>&) override {
        ++calls;
        throw kit::Exception(QStringLiteral("commit failed"));
        co_return;
    }
};

TEST_F(SyncEngineTest, AFailedBatchedApplyFallsBackToTheRegularHandlerOnlyWhenTheDomainOptsIn) {
    auto batch = std::make_shared<FailingBatch>();
    batchedFactory = [batch]() -> QCoro::Task<std::shared_ptr<BatchedEventHandler<TestEvent>>> { co_return batch; };
    for (const bool fallback : {false, true}) {
        SCOPED_TRACE(fallback);
        regularHandlerFallback = fallback;
        build();
        errors->exceptionFingerprints.clear();
        checker->update({{"a", 0}, {"b", 0}});
        const auto events = std::vector<TestEvent>{titled("a", 1, "one"), titled("b", 1, "two")};
        if (!fallback) {
            EXPECT_ANY_THROW(run(engine->handleEvents(events)));
            EXPECT_TRUE(items().empty());
            EXPECT_TRUE(errors->exceptionFingerprints.empty());
            continue;
        }
        run(engine->handleEvents(events));
        EXPECT_EQ(items(), (std::map<QString, QString>{{"a", "one"}, {"b", "two"}}));
        settle();
        EXPECT_EQ(errors->exceptionFingerprints,
                  (std::vector<QStringList>{{"ZynSyncEngine", "TestEvent", "batched"}}));
    }
    EXPECT_EQ(batch->calls, 2);
}

}  // namespace
}  // namespace quillane::testing
