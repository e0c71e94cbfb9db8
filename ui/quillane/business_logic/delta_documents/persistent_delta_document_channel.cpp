/*
 * Translates between the app's document types and the JSON messages of one user's realtime
 * channel. join() has to be called first: it sets the channel that every request and watch then
 * takes from joined(). Callers that overlap in a join or a leave share one run through a JoinState
 * and see the same outcome. Pushes turn the reply into a response value, history requests return
 * updates or throw, and the watch methods convert each channel event as it passes.
 */
#include "ui/quillane/business_logic/delta_documents/persistent_delta_document_channel.h"

#include "kit/async/completer.h"
#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "kit/async/stream_operators.h"
#include "ui/zyn_proto/delta_proto_mapper.h"
#include "ui/quillane/business_logic/realtime/quillane_user_socket.h"
#include "ui/zyn_proto/proto/delta_documents/rpc.pb.h"
#include "ui/zyn_proto/proto3_json.h"

namespace quillane {

namespace dd = delta_documents;

namespace {

// Names both the message pushed for a local change and the event watched for updates.
const QString kUpdate = QStringLiteral("Update");
const QString kReadModel = QStringLiteral("ReadModel");
const QString kRequestRangeHistory = QStringLiteral("RequestRangeHistory");

// Whatever is not a document goes out as TASK.
dd::DeltaDocumentType wireType(const DocumentIdentifier& identifier) { return identifier.isDocument() ? dd::LIST : dd::TASK; }

template <class T>
T readStrict(const kit::Json& payload) {
    T message;
    zyn::Proto3Json::merge(payload, message, zyn::JsonReadMode::Strict);
    return message;
}

}  // namespace

QString PushDocumentChangeResponseChangeRejected::toString() const {
    return QStringLiteral("PushDocumentChangeResponseChangeRejected{errorId: ") + errorId + QStringLiteral(", timestamp: ") +
           converters::dateTimeToSql(timestamp) + QStringLiteral(", version: ") + QString::number(version) + QStringLiteral(", contents: ") +
           contents.toString() + u'}';
}

// One run of a join or leave that several callers wait for.
struct PersistentDeltaDocumentChannel::JoinState {
    bool done = false;
    // Filled only by a join that succeeded; a leave uses the same struct without a result.
    kit::Json result;
    std::exception_ptr failure;
    std::vector<kit::Completer<bool>> waiters;

    // Sets done first, so that a caller arriving from now on does not queue. The waiters are moved
    // to a local list, so the loop does not depend on the member while resumed callers run. The
    // value true says only that the run is over; how it ended is in failure.
    void finish() {
        done = true;
        auto waiting = std::move(waiters);
        for (auto& waiter : waiting) waiter.complete(true);
    }
    // The queued copy is the one finish() completes, while this coroutine awaits the local one's
    // future. A caller must hold its own shared pointer to the state across the wait, because
    // leave() may drop join_ in the meantime.
    QCoro::Task<> wait() {
        if (!done) {
            kit::Completer<bool> waiter;
            waiters.push_back(waiter);
            co_await waiter.future();
        }
        if (failure) std::rethrow_exception(failure);
    }
};

PersistentDeltaDocumentChannel::PersistentDeltaDocumentChannel(std::shared_ptr<QuillaneUserSocket> socket, std::function<QString()> userId,
                                                               std::shared_ptr<ErrorReportingService> errorReporting)
    : socket_(std::move(socket)), userId_(std::move(userId)), errorReporting_(std::move(errorReporting)) {}

// Runs detached, so an exception is stored for the waiters instead of thrown. finish() runs on
// both paths; without it the callers of join() would wait forever.
QCoro::Task<> PersistentDeltaDocumentChannel::runJoin(std::shared_ptr<QuillaneChannel> channel, std::shared_ptr<JoinState> state) {
    try {
        state->result = co_await channel->join();
    } catch (...) {
        state->failure = std::current_exception();
    }
    state->finish();
}

// Only the first call opens the channel, reading the user id at that moment. The outcome, a
// failure included, is handed to later calls until a leave completes.
QCoro::Task<kit::Json> PersistentDeltaDocumentChannel::join() {
    if (!join_) {
        channel_ = socket_->channel(QStringLiteral("delta-documents:") + userId_());
        join_ = std::make_shared<JoinState>();
        kit::startDetached(runJoin(channel_, join_));
    }
    // A local copy, since leave() can reset join_ while this call is suspended.
    auto state = join_;
    co_await state->wait();
    co_return kit::Json(state->result);
}

// A call made while a leave is running waits for that one and gets its outcome, error included.
QCoro::Task<> PersistentDeltaDocumentChannel::leave() {
    if (leave_) {
        auto running = leave_;
        co_await running->wait();
        co_return;
    }
    // Throws when there is no channel, before leave_ is set, so that no later caller waits on a
    // leave that never started.
    auto channel = joined();
    leave_ = std::make_shared<JoinState>();
    auto state = leave_;
    try {
        co_await channel->leave();
    } catch (...) {
        state->failure = std::current_exception();
    }
    // Both are cleared before finish() resumes the waiters, so that one of them calling join() at
    // once starts a new join instead of getting the old result. This happens after a failed leave
    // too.
    leave_.reset();
    join_.reset();
    state->finish();
    // Waiting callers get the failure from wait(); this one is for the caller that ran the leave.
    if (state->failure) std::rethrow_exception(state->failure);
}

// Checks that join() was called, not that it has finished: channel_ is set before the join runs.
std::shared_ptr<QuillaneChannel> PersistentDeltaDocumentChannel::joined() const {
    if (!channel_) throw kit::StateError(QStringLiteral("The delta-documents channel was not joined."));
    return channel_;
}

// A failed push comes back as a response value, not as an exception, so the caller has to look at
// which alternative it holds.
QCoro::Task<PushDocumentChangeResponse> PersistentDeltaDocumentChannel::pushDocumentChange(kit::Delta change, DocumentIdentifier identifier,
                                                                                           QString jobId, std::int64_t version) {
    auto channel = joined();
    dd::Update update;
    update.set_uuid(identifier.id().toStdString());
    update.set_type(wireType(identifier));
    // The version travels as an unsigned 32-bit number and has to lie between 0 and 4294967295.
    update.set_version(static_cast<std::uint32_t>(version));
    for (auto& op : DeltaProtoMapper::deltaToProto(change)) *update.add_operations() = std::move(op);
    update.set_job_uuid(jobId.toStdString());
    const kit::Json payload = zyn::Proto3Json::write(update);
    const QuillaneChannelPushResponse reply = co_await channel->push(kUpdate, payload);
    if (std::holds_alternative<QuillaneChannelPushResponseSuccess>(reply)) co_return PushDocumentChangeResponseSuccess{};
    if (std::holds_alternative<QuillaneChannelPushResponseTimeout>(reply)) co_return PushDocumentChangeResponseTimeout{};
    const auto* error = std::get_if<QuillaneChannelPushResponseError>(&reply);
    // Socket errors, an unknown status and a failed push future all end up as this one response.
    if (error == nullptr) co_return PushDocumentChangeResponseException{};
    // Asked before the payload is read as dd::Error, so a too-large reply does not have to have
    // that shape.
    if (isPushTooLargeResponse(*error)) co_return PushDocumentChangeResponseTooLarge{};
    const auto message = readStrict<dd::Error>(error->payload);
    if (message.reason() == "already_processed") co_return PushDocumentChangeResponseChangeAlreadyProcessed{};
    // An error with a reason other than "already_processed" counts as a rejection, and brings the
    // version and contents the server sent with it.
    PushDocumentChangeResponseChangeRejected rejected;
    rejected.errorId = QString::fromStdString(message.error_id());
    rejected.timestamp = converters::dateTimeFromSql(QString::fromStdString(message.timestamp()));
    rejected.version = message.version();
    rejected.contents = DeltaProtoMapper::protoInsertOpsToDelta(message.contents());
    co_return rejected;
}

QCoro::Task<std::vector<DeltaDocumentUpdate>> PersistentDeltaDocumentChannel::requestHistoryRange(DocumentIdentifier identifier,
                                                                                                  std::int64_t from, std::int64_t to) {
    auto channel = joined();
    dd::RequestRangeHistory request;
    request.set_uuid(identifier.id().toStdString());
    request.set_from(static_cast<std::uint32_t>(from));
    request.set_to(static_cast<std::uint32_t>(to));
    request.set_type(wireType(identifier));
    const kit::Json payload = zyn::Proto3Json::write(request);
    const QuillaneChannelPushResponse reply = co_await channel->push(kRequestRangeHistory, payload);
    const auto* success = std::get_if<QuillaneChannelPushResponseSuccess>(&reply);
    // Time-outs, socket errors and server errors are not told apart here; the reply's details are
    // dropped.
    if (success == nullptr) throw kit::StateError(QStringLiteral("Could not request history."));
    const auto updates = readStrict<dd::Updates>(success->payload);
    std::vector<DeltaDocumentUpdate> out;
    for (const auto& update : updates.updates()) out.push_back(DeltaDocumentUpdate::fromProto(update));
    co_return out;
}

QCoro::Task<MissingDeltaDocumentHistory> PersistentDeltaDocumentChannel::requestMissingReadModelsAndUpdates(QStringList ids,
                                                                                                         zyn::UtcDateTime since) {
    // A new fetcher for each call, as one is good for a single run. It lives in this coroutine's
    // frame, so perform() has to be awaited here; returning its task directly would destroy the
    // fetcher too early.
    MissingDeltaDocumentHistoryFetcher fetcher(joined(), errorReporting_);
    co_return co_await fetcher.perform(std::move(ids), since);
}

// Not a coroutine, so a missing join throws at the call itself. The stream stays with the channel
// held at that moment; a later join that replaces channel_ does not move it.
kit::Stream<DeltaDocumentUpdate> PersistentDeltaDocumentChannel::watchUpdates() {
    return kit::map(joined()->watch(kUpdate), [](const kit::Json& payload) { return DeltaDocumentUpdate::fromProto(readStrict<dd::Update>(payload)); });
}

// Bound to the current channel in the same way as watchUpdates().
kit::Stream<DeltaDocumentReadModel> PersistentDeltaDocumentChannel::watchReadModels() {
    return kit::map(joined()->watch(kReadModel),
                    [](const kit::Json& payload) { return DeltaDocumentReadModel::fromProto(readStrict<dd::ReadModel>(payload)); });
}

}  // namespace quillane
