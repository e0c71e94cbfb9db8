// The synchronizer against the stand-in backend on loopback: a device's body follows another
// session's pushes live, after a restart through the start-up stream, and across gaps through
// the history; plus the checks of a history reply, on scripted replies.
#include "ui/quillane/business_logic/delta_documents/delta_document_persistence.h"
#include "ui/quillane/business_logic/delta_documents/delta_document_synchronizer.h"
#include "ui/quillane/business_logic/delta_documents/persistent_delta_document_channel.h"
#include "ui/quillane/business_logic/delta_documents/tests/channels_socket.h"
#include "ui/quillane/business_logic/delta_documents/tests/delta_documents_test_support.h"
#include "ui/quillane/business_logic/delta_documents/zyn_realtime_document_sync_engine.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"
#include "ui/quillane/business_logic/offline/recovering_persistent_job_queue.h"
#include "ui/quillane/business_logic/realtime/phoenix_quillane_user_socket.h"
#include "ui/quillane/business_logic/realtime/testing/dev_server_endpoint.h"
#include "ui/quillane/business_logic/realtime/testing/scripted_quillane_channel.h"

#include "devserver/testing/dev_server_process.h"
#include "kit/http/testing/await_network.h"

namespace quillane::testing {
namespace {

using kit::Delta;
using Node = DeltaDocumentNode;
using namespace std::chrono_literals;
// Text typed into the paragraph "n1" carries its node id.
const DocumentIdentifier kUuidList = DocumentIdentifier::document("0b7c3c9e-7d1e-4f51-9f7e-2a1f0c3d4e5f");

// This device makes no local changes here: any push would be a fault of the test.
class NoPushes final : public PersistentJobQueue {
public:
    // The co_return after the throw cannot be reached, but it makes the function a coroutine. The
    // StateError is therefore stored in the returned task and surfaces where that task is awaited,
    // not at the call itself.
    QCoro::Task<> enqueue(std::shared_ptr<Job>, JobRetryOptions) override {
        throw kit::StateError(QStringLiteral("no local change expected"));
        co_return;
    }
    void wakeUp() override {}
    void putToSleep() override {}
    QCoro::Task<bool> hasPendingJobs() override { co_return false; }
};

// One device's server engine parts over its own database file.
struct Device {
    // The default initializers of the later members read the member errors, not the moved-from
    // parameter, so errors has to stay declared ahead of persistence and engine.
    explicit Device(std::shared_ptr<ErrorReportingService> errors) : errors(std::move(errors)) {}
    // Replaces only the channel and the synchronizer. Database, persistence and engine stay, so a
    // second call acts as a restart of the device over the rows it already holds.
    void build(std::shared_ptr<QuillaneUserSocket> socket, QString userId) {
        channel = std::make_shared<PersistentDeltaDocumentChannel>(socket, [userId] { return userId; }, errors);
        // The channel is captured by value, so a synchronizer keeps the channel it was built with
        // even after a later build() replaces the member.
        synchronizer = std::make_shared<DeltaDocumentSynchronizer>(persistence, [c = channel] { return c; }, engine, nullptr, errors);
    }
    std::optional<PersistedDeltaDocument> row() const { return persistence->get(kUuidList); }

    std::shared_ptr<ErrorReportingService> errors;
    // Declared before the database so that it is destroyed after it: the directory must not be
    // removed while this device still holds the database file.
    QTemporaryDir dir;
    std::shared_ptr<ZynDatabase> database = std::make_shared<ZynDatabase>(dir.filePath(ZynDatabase::fileName));
    // The repository gets a raw pointer, so the database member has to be declared first and so be
    // released last.
    std::shared_ptr<DeltaDocumentsRepository> repository = std::make_shared<ZynDatabaseDeltaDocumentsRepository>(database.get());
    std::shared_ptr<DeltaDocumentPersistence> persistence = std::make_shared<DeltaDocumentPersistence>(repository, errors);
    std::shared_ptr<ZynRealtimeDocumentSyncEngine> engine = std::make_shared<ZynRealtimeDocumentSyncEngine>(
        persistence, std::make_shared<NoPushes>(), [](DeltaDocumentPush) -> std::shared_ptr<Job> { return nullptr; }, errors);
    std::shared_ptr<PersistentDeltaDocumentChannel> channel;
    std::shared_ptr<DeltaDocumentSynchronizer> synchronizer;
};

class SynchronizerAgainstDevServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        alice = server.mintToken(QStringLiteral("alice@example.com"));
        ASSERT_TRUE(alice);
        writerSocket = devServerSocket(server, alice->token, errors);
        await(writerSocket->connect());
        writer = std::make_shared<PersistentDeltaDocumentChannel>(writerSocket, [id = alice->userId] { return id; }, errors);
        await(writer->join());
        connectDevice();
    }
    // Called again in the middle of a test, this gives the device a new socket, channel and
    // synchronizer while its stored row stays, so the next start resumes from the version last
    // applied.
    void connectDevice() {
        deviceSocket = devServerSocket(server, alice->token, errors);
        await(deviceSocket->connect());
        device.build(deviceSocket, alice->userId);
    }
    template <class T>
    T await(QCoro::Task<T> task) {
        return kit::testing::awaitNetwork(std::move(task));
    }
    // Another session of the same user pushes the change on `version`; the server takes it.
    void push(std::int64_t version, const Delta& change) {
        // The version is the one the change is based on, and an accepted change raises the body by
        // one: push(2, ...) leaves it at version 3. Pushes must therefore come in order without a
        // skip. The job id is derived from the version, which keeps it distinct for each push of a
        // test.
        const auto reply = await(writer->pushDocumentChange(change, kUuidList, QStringLiteral("job-%1").arg(version), version));
        // A fatal assertion in a helper returns from the helper only; the calling test carries on
        // and fails at its next wait or comparison.
        ASSERT_TRUE(std::holds_alternative<PushDocumentChangeResponseSuccess>(reply)) << version;
    }
    bool until(const std::function<bool()>& done) { return kit::testing::networkUntil(done); }
    // Waits for exactly this version, so pass the last one expected. A version that the body has
    // already gone beyond does not satisfy the condition.
    bool atVersion(std::int64_t version) {
        return until([&] { return device.row() && device.row()->version == version; });
    }

    devserver::testing::DevServerProcess server;
    std::optional<devserver::testing::DevServerToken> alice;
    // Shared by the writer and the device, so the final check for an empty report list covers both
    // sessions. It must precede device, whose initializer uses it.
    std::shared_ptr<RecordingErrorReportingService> errors = std::make_shared<RecordingErrorReportingService>();
    std::shared_ptr<PhoenixQuillaneUserSocket> writerSocket;
    std::shared_ptr<PhoenixQuillaneUserSocket> deviceSocket;
    std::shared_ptr<PersistentDeltaDocumentChannel> writer;
    Device device{errors};
};

TEST_F(SynchronizerAgainstDevServer, LiveUpdatesRestartsAndGapsAllEndAtTheServersBody) {
    push(0, Node::paragraph("n1", "Milk").delta());
    push(1, Delta().retain(4).insert(" and eggs", kN1));

    // No row is stored yet, which is why the start-up sync below has no document to ask for.
    await(device.persistence->preload(kUuidList));
    await(device.synchronizer->join());
    await(device.synchronizer->startSynchronizing());
    EXPECT_FALSE(device.row().has_value());  // nothing named, nothing streamed

    // A live update of a body the device does not hold: versions 0..1 come from the history.
    push(2, Delta().insert("Buy ", kN1));
    ASSERT_TRUE(atVersion(3));
    // The steps behind this text: "Milk" at version 1, "Milk and eggs" at 2, "Buy Milk and eggs"
    // at 3.
    EXPECT_EQ(device.row()->contents, Node::paragraph("n1", "Buy Milk and eggs").delta());

    // Offline while two more changes land; the restart streams them in.
    await(device.synchronizer->stopSynchronizing());
    // 17 is the length of "Buy Milk and eggs", so the mark lands at the end of the text. The next
    // push replaces the "M" at offset 4 with "Oat m", giving 17 + 1 - 1 + 5 = 22 characters.
    push(3, Delta().retain(17).insert("!", kN1));
    push(4, Delta().retain(4).remove(1).insert("Oat m", kN1));
    connectDevice();
    await(device.synchronizer->join());
    await(device.synchronizer->startSynchronizing());
    // The row was left at version 3, so the changes based on 3 and 4 have to arrive for it to
    // reach 5.
    ASSERT_TRUE(atVersion(5));
    EXPECT_EQ(device.row()->contents, Node::paragraph("n1", "Buy Oat milk and eggs!").delta());

    // A later update met without its predecessors (joined, not listening): versions 5..6 are
    // fetched, then all three applied.
    await(device.synchronizer->stopSynchronizing());
    // The offsets follow the text as it grows: 22 characters before this push, 28 after " Bread".
    // The last push inserts at the front, so it shifts no earlier offset.
    push(5, Delta().retain(22).insert(" Bread", kN1));
    push(6, Delta().retain(28).insert(".", kN1));
    push(7, Delta().insert("- ", kN1));
    connectDevice();
    await(device.synchronizer->join());
    // Both ends of the range are inclusive, so 7..7 yields the single update based on version 7.
    // The writer fetches it, and the device is then handed it directly, as if it had just arrived.
    const auto history = await(writer->requestHistoryRange(kUuidList, 7, 7));
    ASSERT_EQ(history.size(), 1u);
    // The row is at 5 and the batch begins at 7, so 5 and 6 are missing. With those fetched, three
    // updates apply in turn and the version ends at 8.
    await(device.synchronizer->applyRemoteChanges(history));
    EXPECT_EQ(device.row()->version, 8);
    EXPECT_EQ(device.row()->contents, Node::paragraph("n1", "- Buy Oat milk and eggs! Bread.").delta());
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(errors->reports.empty()) << errors->reports.front().exception.toStdString();
}

// History replies scripted to break one rule each.
class ScriptedHistory final : public PersistentDeltaDocumentChannel {
public:
    // The null socket is acceptable because the history request, the one channel call these tests
    // depend on, is overridden below and does not use it.
    ScriptedHistory() : PersistentDeltaDocumentChannel(nullptr, [] { return QStringLiteral("u1"); }) {}
    std::vector<DeltaDocumentUpdate> reply;
    std::vector<std::pair<std::int64_t, std::int64_t>> requests;
    // Records the range asked for, then returns a copy of the scripted reply, whatever the range
    // was; the checks of the reply are left to the synchronizer.
    QCoro::Task<std::vector<DeltaDocumentUpdate>> requestHistoryRange(DocumentIdentifier, std::int64_t from, std::int64_t to) override {
        requests.emplace_back(from, to);
        co_return reply;
    }
};

class SynchronizerHistoryChecks : public DeltaDocumentsFixture {
protected:
    // Each update inserts its own version number at the front of the body, so the resulting text
    // shows which updates were applied and in what order.
    static DeltaDocumentUpdate update(std::int64_t version, const DocumentIdentifier& identifier = kUuidList) {
        return updateOf(identifier, version, Delta().insert(QString::number(version)));
    }
    std::shared_ptr<RecordingErrorReportingService> errors = std::make_shared<RecordingErrorReportingService>();
    Device device{errors};
    std::shared_ptr<ScriptedHistory> history = std::make_shared<ScriptedHistory>();
    // Built straight on the scripted history instead of through device.build(), so the device's
    // own channel and synchronizer stay null here. It has to follow device and history, which its
    // initializer reads.
    DeltaDocumentSynchronizer synchronizer{device.persistence, [h = history] { return h; }, device.engine, nullptr, errors};
};

TEST_F(SynchronizerHistoryChecks, ABrokenHistoryReplyIsRefusedAndNothingApplied) {
    const auto other = DocumentIdentifier::task("t-1");
    struct Case {
        std::vector<DeltaDocumentUpdate> reply;
        QString failure;
    };
    // Some replies break more than one rule, so the expected texts also fix the order of the
    // checks. 4, 5 has a wrong first and a wrong last version, and the first is reported; 5, 7 has
    // a gap and a wrong last version, and the gap is reported.
    const std::vector<Case> cases = {
        {{update(5), update(6, other)}, "StateError: Mismatching identifiers. Got: [" + kUuidList.toString() + ", " + other.toString() + "]"},
        {{}, "StateError: The version of the first missing change should be 5, but it was null instead."},
        {{update(4), update(5)}, "StateError: The version of the first missing change should be 5, but it was 4 instead."},
        {{update(5), update(7)}, "StateError: The returned missing change versions are not sequential. Got: [5, 7]"},
        {{update(5)}, "StateError: The version of the last missing change should be 6, but it was 5 instead."},
    };
    await(device.persistence->preload(kUuidList));
    device.persistence->insert(kUuidList, Node::paragraph("n1", "x").delta(), std::nullopt, 5);
    pump();
    for (const auto& row : cases) {
        SCOPED_TRACE(row.failure.toStdString());
        history->reply = row.reply;
        // Cleared for each case, so the comparison below sees this case's request alone and would
        // also catch a repeated one.
        history->requests.clear();
        QString failure;
        try {
            await(synchronizer.applyRemoteChanges({update(7)}));
        } catch (...) {
            failure = kit::describeException(std::current_exception());
        }
        EXPECT_EQ(failure, row.failure);
        // The range runs from the held version, 5, to one below the first version of the batch, 7
        // - 1 = 6.
        EXPECT_EQ(history->requests, (std::vector<std::pair<std::int64_t, std::int64_t>>{{5, 6}}));
        // Besides proving that nothing was applied, an unchanged version lets the next case start
        // from the same state.
        EXPECT_EQ(device.row()->version, 5);
    }
    // A sound reply applies the fetched updates, then the batch.
    history->reply = {update(5), update(6)};
    await(synchronizer.applyRemoteChanges({update(7)}));
    EXPECT_EQ(device.row()->version, 8);
    // Each insert goes in front of the one before: "5", then "65", then "765", followed by the
    // original paragraph.
    EXPECT_EQ(device.row()->contents, Delta().insert("765").concat(Node::paragraph("n1", "x").delta()));
}

// The delta-documents channel, scripted: the test answers the start-up stream and sends the live
// messages.
class ScriptedDeltaDocumentsChannel final : public ScriptedQuillaneChannel {
public:
    using ScriptedQuillaneChannel::ScriptedQuillaneChannel;
    bool failLeave = false;
    QCoro::Task<> leave() override {
        // Thrown inside a coroutine, so the failure reaches whoever awaits the leave.
        if (failLeave) throw kit::StateError(QStringLiteral("leave failed"));
        co_return;
    }
};

// Builds the message for one change of the list, based on the given version. The same object
// serves as a live "Update" and, once a "ref" is added, as an entry of a start-up batch.
kit::Json liveUpdate(int version, kit::Json operations) {
    return {{"uuid", kUuidList.id().toStdString()}, {"type", "LIST"}, {"version", version}, {"operations", std::move(operations)},
            {"timestamp", "2026-01-02T03:04:05.000006Z"}};
}

class SynchronizerOnAScriptedChannel : public DeltaDocumentsFixture {
protected:
    // The row is stored at version 5 before any synchronizer exists, so the start-up sync has a
    // document to ask for, and an update based on 5 fits without a history request.
    void SetUp() override {
        await(device.persistence->preload(kUuidList));
        device.persistence->insert(kUuidList, Node::paragraph("n1", "x").delta(), std::nullopt, 5);
        pump();
        await(channel->join());
    }
    // The synchronizer's error reporting is optional.
    void build(std::shared_ptr<ErrorReportingService> reporting) {
        // Only the synchronizer receives this reporting argument; persistence, engine and channel
        // keep the recording service even when null is passed.
        synchronizer = std::make_shared<DeltaDocumentSynchronizer>(device.persistence, [c = channel] { return c; }, device.engine, nullptr,
                                                                   std::move(reporting));
        await(synchronizer->join());
    }
    // Returns without waiting for the end, because the sync cannot finish until the test has
    // scripted the reply. The outcome is read later through done and error.
    Waiting startSync() { return waitFor(synchronizer->startSynchronizing()); }

    std::shared_ptr<RecordingErrorReportingService> errors = std::make_shared<RecordingErrorReportingService>();
    Device device{errors};
    std::shared_ptr<ScriptedDeltaDocumentsChannel> scripted = std::make_shared<ScriptedDeltaDocumentsChannel>(QStringLiteral("delta-documents:u1"));
    // The socket hands out the scripted channel for every topic. The lambda reads the member
    // through this when it is called, so the fixture must outlive the channel's use of it.
    std::shared_ptr<PersistentDeltaDocumentChannel> channel = std::make_shared<PersistentDeltaDocumentChannel>(
        std::make_shared<ChannelsSocket>([this](const QString&) { return scripted; }), [] { return QStringLiteral("u1"); }, errors);
    std::shared_ptr<DeltaDocumentSynchronizer> synchronizer;
};

TEST_F(SynchronizerOnAScriptedChannel, LiveUpdatesAreAppliedAfterAFailedStartUpSync) {
    build(errors);
    auto sync = startSync();
    pump();
    ASSERT_EQ(scripted->pushes.size(), 1u);
    // Based on version 5, exactly what the row holds, so the running start-up sync is the only
    // thing that delays it.
    scripted->send("Update", liveUpdate(5, kit::Json::array({{{"insert", {{"text", "live "}}}}})));
    pump();
    EXPECT_EQ(device.row()->version, 5);  // held while the start-up sync runs

    scripted->reply.complete(QuillaneChannelPushResponseError{kit::Json{{"reason", "unavailable"}}});
    pump();
    ASSERT_TRUE(*sync.done);
    // The refused start-up request is passed on to the caller as an error, yet the held update is
    // still applied and takes the row from 5 to 6.
    EXPECT_TRUE(*sync.error);
    EXPECT_EQ(device.row()->version, 6);
    EXPECT_EQ(device.row()->contents, Delta().insert("live ").concat(Node::paragraph("n1", "x").delta()));
}

TEST_F(SynchronizerOnAScriptedChannel, WithoutErrorReportingFailuresAreStillHandled) {
    build(nullptr);
    auto sync = startSync();
    pump();
    // A streamed change that does not fit the body: it keeps more than the body holds.
    scripted->reply.complete(QuillaneChannelPushResponseSuccess{kit::Json{{"ref", "r1"}}});
    // Retaining 10 reaches past the end of the short paragraph "x", so the change cannot be
    // applied even though its version, 5, matches the row.
    kit::Json batch = liveUpdate(5, kit::Json::array({{{"retain", {{"length", 10}}}}, {{"insert", {{"text", "y"}}}}}));
    batch["ref"] = "r1";
    scripted->send("SyncUpdateBatch", {{"refId", "r1"}, {"syncUpdates", kit::Json::array({batch})}});
    // The count matches the one update sent above. The sync is expected to be done after this
    // message and the one closing the read models.
    scripted->send("EndOfStream", {{"ref", "r1"}, {"count", 1}, {"type", "UPDATES"}});
    scripted->send("EndOfStream", {{"ref", "r1"}, {"count", 0}, {"type", "READ_MODELS"}});
    pump();
    ASSERT_TRUE(*sync.done);
    // A change that does not fit leaves its document at the old version but does not fail the
    // sync, unlike the refused request in the test above.
    EXPECT_FALSE(*sync.error);
    EXPECT_EQ(device.row()->version, 5);

    // Set only now, so that the failure falls on the leave made while stopping.
    scripted->failLeave = true;
    auto stop = waitFor(synchronizer->stopSynchronizing());
    pump();
    EXPECT_TRUE(*stop.done);
    // The failed leave is not passed to the caller, and the synchronizer still ends up as not
    // running.
    EXPECT_FALSE(*stop.error);
    EXPECT_FALSE(synchronizer->isRunning());
}

}  // namespace
}  // namespace quillane::testing
