// The feed's sync engine as the server engine builds it (the feed's handler, deleter, re-applied
// events and the acknowledgements of its channel service) on a real database file and job queue;
// only the wire is scripted: it numbers the pushes per entry, acknowledges them as the channel
// does, and answers history requests with what the test says the server holds.
#include "kit/async/fake_clock.h"
#include "kit/async/publish_subject.h"
#include "kit/async/wait.h"
#include "ui/quillane/business_logic/debug_log/zyn_debug_log_repository.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"
#include "ui/quillane/business_logic/updates/feed_use_cases.h"
#include "ui/quillane/business_logic/updates/tests/updates_test_support.h"
#include "ui/quillane/business_logic/updates/update_sync_engine.h"
#include "ui/quillane/business_logic/updates/update_sync_parts.h"
#include "ui/quillane/business_logic/updates/updates_service.h"
#include "ui/quillane/database/zyn_database.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <deque>

namespace quillane::testing {
namespace {

using namespace std::chrono_literals;

class ScriptedFeedChannel final : public EventSourcingService<UpdateEvent> {
public:
    kit::PublishSubject<UpdateEvent> incoming;
    // The server's history of each entry, handed out when the engine asks for it.
    std::map<QString, std::vector<UpdateEvent>> history;
    std::vector<UpdateEvent> sent;
    int historiesHeld = 0;
    bool refuseDeletion = false;
    // While set, a push of a deletion waits for it before the server takes it.
    std::optional<kit::Completer<void>> holdDeletion;
    // While set, a history is read as the server holds it when asked and handed out only once
    // this completes.
    std::optional<kit::Completer<void>> holdHistory;

    QCoro::Task<> join() override { co_return; }
    QCoro::Task<> leave() override { co_return; }
    kit::Stream<UpdateEvent> watchEvents() override { return incoming.stream(); }
    QCoro::Task<EventResponse> sendEvent(UpdateEvent event, QString, std::optional<std::chrono::milliseconds>) override {
        if (event.as<UpdateEvent::DeletedPermanently>() && holdDeletion) co_await holdDeletion->future();
        if (event.as<UpdateEvent::DeletedPermanently>() && refuseDeletion) co_return EventResponse::discard(422);
        sent.push_back(event);
        auto& entry = history[event.id()];
        const auto sequenceId = std::int64_t(entry.size()) + 1;
        entry.push_back(event.copyWith({.sequenceId = std::optional<std::int64_t>(sequenceId)}));
        incoming.add(UpdatesService::acknowledgement(event, sequenceId));
        co_return EventResponse::success();
    }
    QCoro::Task<std::vector<UpdateEvent>> requestEvents(std::vector<EventReference> refs, bool) override {
        std::vector<UpdateEvent> out;
        for (const auto& ref : refs)
            for (const auto& e : history[ref.uuid])
                if (!ref.sequenceId || e.sequenceId() > ref.sequenceId) out.push_back(e);
        if (holdHistory) {
            ++historiesHeld;
            co_await holdHistory->future();
        }
        co_return out;
    }
};

class Connected final : public SocketConnection {
public:
    bool isConnectedNow() const override { return true; }
};

class UpdateSyncEngineTest : public ::testing::Test {
protected:
    UpdateSyncEngineTest() {
        queue = std::make_unique<RecoveringPersistentJobQueue>(JobReviver({reviver.asFunction()}),
                                                               std::make_shared<ZynDatabaseJobPersistence>(*database),
                                                               [this](std::exception_ptr e, QString) { queueErrors.push_back(kit::describeException(e)); });
        SyncEngineParts<UpdateEvent> parts;
        parts.debugLog = std::make_shared<AddDebugLogEntryUseCase>(std::make_shared<ZynDebugLogRepository>());
        parts.database = database.get();
        parts.errorReporting = errors;
        parts.checker = checker;
        parts.defaultUpdater = [](const UpdateEvent& e) { return UpdateEventDefaultUpdater().call(e); };
        parts.eventHandler = [handler = std::make_shared<UpdateEventHandler>(updates, deleter)](const UpdateEvent& e) { return handler->call(e); };
        parts.referencesProvider = std::make_shared<UpdateEventReferencesProvider>(updates);
        parts.jobQueue = queue.get();
        parts.name = UpdateEvent::baseName();
        parts.deleter = deleter;
        parts.service = channel;
        parts.socket = std::make_shared<Connected>();
        parts.reappliedWhileWaiting = updateEventReappliedWhileWaiting;
        parts.reappliedWhileOnItsWay = updateEventReappliedWhileOnItsWay;
        engine = std::make_unique<ZynSyncEngine<UpdateEvent>>(std::move(parts));
        reviver.registerKind<UpdateEvent>(deleter, channel, SendEventJobDiagnostics{errors, nullptr}, engine->refetchedHandler());
    }

    template <class T>
    T run(QCoro::Task<T> task) {
        return kit::runPostedUntilDone(std::move(task));
    }
    void settle() {
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
        clock.flush();
    }
    // The engine's window of incoming events goes out.
    void flushWindow() {
        clock.elapse(500ms);
        for (int i = 0; i < 10; ++i) settle();
    }
    std::size_t storedJobs() { return database->sql().select(QStringLiteral("SELECT id FROM jobs")).size(); }
    // The stored entries with their read flags.
    std::map<QString, bool> rows() {
        std::map<QString, bool> out;
        for (const auto& row : database->sql().select(QStringLiteral("SELECT id, read FROM updates")))
            out[row.text(QStringLiteral("id"))] = row.integer(QStringLiteral("read")) == 1;
        return out;
    }

    kit::FakeClock clock;
    kit::ClockScope clockScope{clock, clock};
    QTemporaryDir dir;
    std::shared_ptr<ZynDatabase> database = std::make_shared<ZynDatabase>(dir.filePath(ZynDatabase::fileName));
    std::shared_ptr<ZynDatabaseUpdatesRepository> updates = std::make_shared<ZynDatabaseUpdatesRepository>(*database);
    std::shared_ptr<EventConsistencyChecker> checker = std::make_shared<EventConsistencyChecker>();
    std::shared_ptr<UpdateDeleter> deleter = std::make_shared<UpdateDeleter>(checker, updates);
    std::shared_ptr<RecordingErrorReportingService> errors = std::make_shared<RecordingErrorReportingService>();
    std::shared_ptr<ScriptedFeedChannel> channel = std::make_shared<ScriptedFeedChannel>();
    SendEventJobReviver reviver;
    std::vector<QString> queueErrors;
    std::unique_ptr<RecoveringPersistentJobQueue> queue;
    std::unique_ptr<ZynSyncEngine<UpdateEvent>> engine;
};

// An entry is read (all marked read), then deleted before the read's acknowledgement has left the
// engine's window. Deleting forgot the entry's sequence ids, so the acknowledgement fetches the
// entry's history; the server holds its creation and the read, not yet the deletion. Wherever the
// deletion is when that history is applied (waiting in the queue, on its way to the server, or
// answered with its acknowledgement still in the window), the entry does not come back, not even
// for a moment.
TEST_F(UpdateSyncEngineTest, AnEntryDeletedWhileItsReadIsAcknowledgedDoesNotComeBack) {
    constexpr std::string_view kMessage = R"({"runtimeType":"UpdateNewMessage","taskId":"t1","actorId":"bob","text":"Thanks!","messageId":"m1"})";
    enum class Deletion { waitsInTheQueue, onItsWay, answeredNotApplied };
    struct Case {
        const char* name;
        Deletion where;
    };
    run(engine->join());
    engine->resetSyncingStatus();
    for (const Case c : {Case{"the deletion waits in the queue", Deletion::waitsInTheQueue}, Case{"the deletion is on its way", Deletion::onItsWay},
                         Case{"the deletion is answered, its acknowledgement not applied", Deletion::answeredNotApplied}}) {
        SCOPED_TRACE(c.name);
        const QString id = QStringLiteral("entry-") + QString::fromLatin1(c.name).left(24).replace(u' ', u'-');
        const UpdateEvent created(UpdateEvent::Created{updateTypeOf(kMessage)}, id, 1, zyn::UtcDateTime(2026, 12, 29, 9, 0));
        channel->history[id] = {created};
        run(engine->handleEvents({created}));
        ASSERT_EQ(rows(), (std::map<QString, bool>{{id, false}}));

        const MarkUpdatesReadUseCase markAll(updates, std::make_shared<MarkUpdateReadUseCase>(std::shared_ptr<SyncEngine<UpdateEvent>>(engine.get(), [](auto*) {})));
        run(markAll.call({id}));
        queue->wakeUp();
        for (int i = 0; i < 20 && storedJobs() > 0; ++i) settle();
        ASSERT_EQ(storedJobs(), 0u) << "the read went out; its acknowledgement waits in the window";

        if (c.where == Deletion::onItsWay) {
            channel->holdDeletion = kit::Completer<void>();
        } else {
            queue->putToSleep();
        }
        if (c.where == Deletion::answeredNotApplied) channel->holdHistory = kit::Completer<void>();
        const DeleteUpdatesUseCase deletion(std::shared_ptr<SyncEngine<UpdateEvent>>(engine.get(), [](auto*) {}));
        run(deletion.call({id}));
        EXPECT_TRUE(rows().empty());
        if (c.where == Deletion::onItsWay) queue->wakeUp();
        settle();
        ASSERT_EQ(storedJobs(), 1u);
        EXPECT_EQ(queue->jobInFlight().has_value(), c.where == Deletion::onItsWay);

        // The acknowledgement of the read comes out of the window: the history without the deletion.
        flushWindow();
        if (c.where == Deletion::answeredNotApplied) {
            // Asked for before the server took the deletion, the history comes after its answer.
            ASSERT_EQ(channel->historiesHeld, 1);
            queue->wakeUp();
            for (int i = 0; i < 20 && storedJobs() > 0; ++i) settle();
            ASSERT_EQ(storedJobs(), 0u) << "the deletion answered, its acknowledgement in the window";
            channel->holdHistory->complete();
            settle();
        }
        EXPECT_TRUE(rows().empty()) << "the deletion is applied again over the history";

        if (c.where == Deletion::onItsWay) channel->holdDeletion->complete();
        if (c.where == Deletion::waitsInTheQueue) queue->wakeUp();
        for (int i = 0; i < 20 && storedJobs() > 0; ++i) settle();
        ASSERT_EQ(storedJobs(), 0u);
        channel->holdDeletion.reset();
        channel->holdHistory.reset();
        channel->historiesHeld = 0;
        // The deletion's acknowledgement comes in.
        flushWindow();
        EXPECT_TRUE(rows().empty());
        ASSERT_FALSE(channel->sent.empty());
        EXPECT_NE(channel->sent.back().as<UpdateEvent::DeletedPermanently>(), nullptr);
        EXPECT_EQ(channel->history[id].size(), 3u) << "created, read, deleted";
        channel->sent.clear();
    }
    EXPECT_TRUE(queueErrors.empty());
    EXPECT_TRUE(errors->reports.empty());
}

// A deletion the server refuses is not applied again over the entry's history fetched after the
// refusal: the entry is back as the server has it.
TEST_F(UpdateSyncEngineTest, ARefusedDeletionLeavesTheEntryAsTheServerHasIt) {
    constexpr std::string_view kMessage = R"({"runtimeType":"UpdateNewMessage","taskId":"t1","actorId":"bob","text":"Thanks!","messageId":"m1"})";
    run(engine->join());
    engine->resetSyncingStatus();
    const QString id = QStringLiteral("refused");
    const UpdateEvent created(UpdateEvent::Created{updateTypeOf(kMessage)}, id, 1, zyn::UtcDateTime(2026, 12, 29, 9, 0));
    channel->history[id] = {created};
    run(engine->handleEvents({created}));
    channel->refuseDeletion = true;
    const DeleteUpdatesUseCase deletion(std::shared_ptr<SyncEngine<UpdateEvent>>(engine.get(), [](auto*) {}));
    run(deletion.call({id}));
    EXPECT_TRUE(rows().empty());
    queue->wakeUp();
    for (int i = 0; i < 20 && storedJobs() > 0; ++i) settle();
    ASSERT_EQ(storedJobs(), 0u);
    flushWindow();
    EXPECT_EQ(rows(), (std::map<QString, bool>{{id, false}}));
}

}  // namespace
}  // namespace quillane::testing
