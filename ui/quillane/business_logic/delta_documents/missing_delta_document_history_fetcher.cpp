/*
 * Runs one sync stream from request to result. perform() subscribes to the three stream events,
 * starts a timer, pushes the request and then waits on State::done; the event listeners, the timer
 * and the reply handler all work on the same shared State. Events that come before the reply are
 * held, because only the reply tells which ref belongs to this stream. The fetch ends well when
 * the batches received equal the counts in both end markers, and ends with an error through
 * State::fail(). Subscribing has to come before the push, or early batches would be lost.
 */
#include "ui/quillane/business_logic/delta_documents/missing_delta_document_history_fetcher.h"

#include "kit/async/clock.h"
#include "kit/async/completer.h"
#include "kit/async/detached.h"
#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/realtime/quillane_channel.h"
#include "ui/quillane/utils/loggers.h"
#include "ui/zyn_proto/proto/delta_documents/rpc.pb.h"
#include "ui/zyn_proto/proto3_json.h"

namespace quillane {

namespace dd = delta_documents;

namespace {

// A count not yet announced prints as "null", which keeps it apart from an announced 0.
QString countText(std::optional<std::int64_t> count) { return count ? QString::number(*count) : QStringLiteral("null"); }

template <class T>
T readLenient(const kit::Json& payload) {
    T message;
    zyn::Proto3Json::merge(payload, message, zyn::JsonReadMode::Lenient);
    return message;
}

}  // namespace

// Raised by the local timer that perform() arms, when no reply has been handled within kTimeout.
DeltaDocumentStartSyncTimeoutException::DeltaDocumentStartSyncTimeoutException()
    : SyncWithServerTimeoutException(kMissingDeltaDocumentHistoryFetcherOrigin, QStringLiteral("DeltaDocumentStartSyncTimeoutException{}")) {}

// Raised when the push itself comes back as a time-out reply, as opposed to the local timer
// running out first.
DeltaDocumentStartSyncServerTimedOutException::DeltaDocumentStartSyncServerTimedOutException()
    : SyncWithServerTimeoutException(kMissingDeltaDocumentHistoryFetcherOrigin,
                                     QStringLiteral("DeltaDocumentStartSyncServerTimedOutException{}")) {}

// With 3 update batches received, an updates marker of 5 and nothing yet for read models, the text
// reads "receivedUpdatesCount: 3, expectedUpdatesCount: 5, receivedReadModelsCount: 0,
// expectedReadModelsCount: null".
DeltaDocumentSyncStreamTimeoutException::DeltaDocumentSyncStreamTimeoutException(int receivedUpdates,
                                                                                 std::optional<std::int64_t> expectedUpdates,
                                                                                 int receivedReadModels,
                                                                                 std::optional<std::int64_t> expectedReadModels)
    : SyncWithServerTimeoutException(kMissingDeltaDocumentHistoryFetcherOrigin,
                                     QStringLiteral("DeltaDocumentSyncStreamTimeoutException{receivedUpdatesCount: %1, "
                                                    "expectedUpdatesCount: %2, receivedReadModelsCount: %3, expectedReadModelsCount: %4}")
                                         .arg(receivedUpdates)
                                         .arg(countText(expectedUpdates))
                                         .arg(receivedReadModels)
                                         .arg(countText(expectedReadModels))) {}

// The one stream's state, shared by the event callbacks, the timer and the reply handler.
struct MissingDeltaDocumentHistoryFetcher::State {
    // Stored beside each held payload, so that the replay knows how to parse it.
    enum class Kind { updates, readModels, end };
    std::shared_ptr<ErrorReportingService> errorReporting;
    // The listeners capture the State that owns these, so stop() empties the list instead of
    // leaving it to the destructor.
    std::vector<kit::Subscription> subscriptions;
    // Events that came before the ref, in arrival order.
    std::vector<std::pair<Kind, kit::Json>> held;
    // Empty until the reply brings it. handle() dereferences it unchecked, so arrive() must keep
    // events back until it is set.
    std::optional<QString> ref;
    // One entry per batch, an empty batch included: the end markers count batches, not the items
    // in them, so flattening here would break the comparison in checkCompletion().
    std::vector<std::vector<DeltaDocumentUpdateChunk>> updateBatches;
    std::vector<std::vector<DeltaDocumentReadModelChunk>> readModelBatches;
    // Unset means the end marker has not come yet; 0 is a real count and lets the fetch finish
    // without a batch of that kind.
    std::optional<std::int64_t> expectedUpdates;
    std::optional<std::int64_t> expectedReadModels;
    std::shared_ptr<kit::Timer> timer;
    // Completed once, with success or with the first error. The other methods test it to ignore
    // whatever comes afterwards.
    kit::Completer<void> done;

    // Replaces the running timer, so the limit is counted from the latest call: a batch that comes
    // 9 s after the last one moves the deadline to 10 s after itself.
    void arm(std::function<void()> onTimeout) {
        if (timer) timer->cancel();
        timer = kit::currentTimers().startTimer(kTimeout, std::move(onTimeout));
    }
    void stop() {
        if (timer) timer->cancel();
        subscriptions.clear();
    }
    // The first error goes to the caller waiting in perform(). Once done is completed nobody is
    // left to receive an error, so a late one is only recorded: a time-out as a breadcrumb,
    // anything else as a report.
    void fail(std::exception_ptr error) {
        stop();
        if (!done.isCompleted()) {
            done.completeError(std::move(error));
            return;
        }
        // Rethrowing is the way to learn the type inside an exception_ptr.
        try {
            std::rethrow_exception(error);
        } catch (const SyncWithServerTimeoutException& timeout) {
            errorReporting->leaveBreadcrumb(timeout.message(), kMissingDeltaDocumentHistoryFetcherOrigin);
        } catch (...) {
            errorReporting->report(error, {QStringLiteral("missing delta document history fetcher"), QStringLiteral("onError")});
        }
    }
    // Takes the shared pointer so that the timer's callback keeps the state alive, and reads the
    // counts when the timer fires, not when it was armed.
    static void streamTimedOut(const std::shared_ptr<State>& s) {
        s->fail(std::make_exception_ptr(DeltaDocumentSyncStreamTimeoutException(
            int(s->updateBatches.size()), s->expectedUpdates, int(s->readModelBatches.size()), s->expectedReadModels)));
    }
    // Runs after each accepted event because a marker may overtake its batches. If the updates
    // marker says 2 after one batch, nothing happens yet; the second batch then completes the
    // fetch, provided the read models also match their marker.
    void checkCompletion() {
        if (done.isCompleted() || !expectedUpdates || !expectedReadModels) return;
        if (std::int64_t(updateBatches.size()) != *expectedUpdates || std::int64_t(readModelBatches.size()) != *expectedReadModels) return;
        done.complete();
        deltaDocumentSynchronizerLogger().info(QStringLiteral("Received all updates and read models"));
    }
    // Needs ref to be set. An event of another stream returns early, before the timer or the
    // completion check is touched.
    static void handle(const std::shared_ptr<State>& s, Kind kind, const kit::Json& payload) {
        auto& log = deltaDocumentSynchronizerLogger();
        switch (kind) {
            case Kind::updates: {
                const auto batch = readLenient<dd::SyncUpdateBatch>(payload);
                // Compared before arm(), so that batches of a different stream cannot keep this
                // one from timing out.
                if (QString::fromStdString(batch.ref_id()) != *s->ref) return;
                log.info(QStringLiteral("Received update batch: ") + kit::dumpJsonText(payload));
                s->arm([s] { streamTimedOut(s); });
                std::vector<DeltaDocumentUpdateChunk> items;
                for (const auto& update : batch.sync_updates()) items.push_back(DeltaDocumentUpdateChunk::fromProto(update));
                s->updateBatches.push_back(std::move(items));
                break;
            }
            case Kind::readModels: {
                const auto batch = readLenient<dd::SyncReadModelBatch>(payload);
                if (QString::fromStdString(batch.ref_id()) != *s->ref) return;
                log.info(QStringLiteral("Received read model batch: ") + kit::dumpJsonText(payload));
                s->arm([s] { streamTimedOut(s); });
                std::vector<DeltaDocumentReadModelChunk> items;
                for (const auto& model : batch.read_models()) items.push_back(DeltaDocumentReadModelChunk::fromProto(model));
                s->readModelBatches.push_back(std::move(items));
                break;
            }
            case Kind::end: {
                const auto end = readLenient<dd::EndOfStream>(payload);
                // arrive() catches this throw and ends the fetch with it.
                if (end.type() != dd::EndOfStream::UPDATES && end.type() != dd::EndOfStream::READ_MODELS) {
                    throw kit::StateError(QStringLiteral("Unknown type: ") + QString::number(int(end.type())));
                }
                if (QString::fromStdString(end.ref()) != *s->ref) return;
                log.info(QStringLiteral("Received sync ended event: ") + kit::dumpJsonText(payload));
                // An end marker does not restart the timer.
                if (end.type() == dd::EndOfStream::UPDATES) {
                    s->expectedUpdates = DeltaDocumentSyncUpdatesEnded::fromProto(end).count;
                } else {
                    s->expectedReadModels = DeltaDocumentSyncReadModelsEnded::fromProto(end).count;
                }
                break;
            }
        }
        s->checkCompletion();
    }
    static QCoro::Task<> awaitReply(std::shared_ptr<State> s, QCoro::Task<QuillaneChannelPushResponse> push);
    // Entry point for live events and for the replay of held ones. After completion events are
    // dropped, so the batch lists no longer change while perform() reads them.
    static void arrive(const std::shared_ptr<State>& s, Kind kind, const kit::Json& payload) {
        if (s->done.isCompleted()) return;
        if (!s->ref) {
            s->held.emplace_back(kind, payload);
            return;
        }
        // A payload that cannot be parsed fails the fetch here instead of throwing into the
        // channel's event delivery.
        try {
            handle(s, kind, payload);
        } catch (...) {
            s->fail(std::current_exception());
        }
    }
};

MissingDeltaDocumentHistoryFetcher::MissingDeltaDocumentHistoryFetcher(std::shared_ptr<QuillaneChannel> channel,
                                                                       std::shared_ptr<ErrorReportingService> errorReporting)
    : channel_(std::move(channel)), errorReporting_(std::move(errorReporting)) {}

// Holds its own shared pointer, since the reply may come after perform() has already ended on the
// start time-out; in that case the reply is ignored.
QCoro::Task<> MissingDeltaDocumentHistoryFetcher::State::awaitReply(std::shared_ptr<State> s, QCoro::Task<QuillaneChannelPushResponse> push) {
    const QuillaneChannelPushResponse reply = co_await std::move(push);
    if (s->done.isCompleted()) co_return;
    if (const auto* ok = std::get_if<QuillaneChannelPushResponseSuccess>(&reply)) {
        const kit::Json& body = ok->payload;
        // A success reply still has to carry a string ref: without it no event could be matched to
        // this stream, and the conversion below would throw.
        if (!body.is_object() || !body.contains("ref") || !body["ref"].is_string()) {
            s->fail(std::make_exception_ptr(kit::StateError(QStringLiteral("Failed to start sync stream: ") + kit::dumpJsonText(body))));
            co_return;
        }
        // The ref must be set before the replay, or arrive() would put the events straight back
        // into held. The exchange empties held first, so the loop walks a list of its own. If one
        // replayed event ends the fetch, arrive() drops the rest.
        s->ref = QString::fromStdString(body["ref"].get<std::string>());
        // From here the limit covers silence between batches instead of the wait for the reply.
        s->arm([s] { streamTimedOut(s); });
        for (auto& [kind, payload] : std::exchange(s->held, {})) arrive(s, kind, payload);
        co_return;
    }
    // Each remaining kind of reply ends the fetch; only the time-out gets a type of its own, the
    // others are StateErrors told apart by their text.
    std::exception_ptr error;
    if (std::holds_alternative<QuillaneChannelPushResponseTimeout>(reply)) {
        error = std::make_exception_ptr(DeltaDocumentStartSyncServerTimedOutException());
    } else if (std::holds_alternative<QuillaneChannelPushResponsePushFutureException>(reply)) {
        error = std::make_exception_ptr(
            kit::StateError(QStringLiteral("Failed to start sync stream because an unexpected exception: ") + pushResponseText(reply)));
    } else if (std::holds_alternative<QuillaneChannelPushResponseSocketException>(reply)) {
        error = std::make_exception_ptr(
            kit::StateError(QStringLiteral("Failed to start sync stream because a socket exception: ") + pushResponseText(reply)));
    } else if (std::holds_alternative<QuillaneChannelPushResponseStatusUnknown>(reply)) {
        error = std::make_exception_ptr(kit::StateError(QStringLiteral("Failed to start sync stream because the response status is unknown.")));
    } else {
        const auto& failure = std::get<QuillaneChannelPushResponseError>(reply);
        error = std::make_exception_ptr(kit::StateError(QStringLiteral("Failed to start sync stream: ") + kit::dumpJsonText(failure.payload)));
    }
    s->fail(error);
}

QCoro::Task<MissingDeltaDocumentHistory> MissingDeltaDocumentHistoryFetcher::perform(QStringList ids, zyn::UtcDateTime since) {
    using Kind = State::Kind;
    auto s = std::make_shared<State>();
    s->errorReporting = errorReporting_;
    // Captures locals by reference, which holds because it is called only before the first
    // suspension. The listener it registers captures the state by value and may outlive this
    // frame.
    const auto subscribe = [&](const QString& event, Kind kind) {
        s->subscriptions.push_back(channel_->watch(event).listen([s, kind](const kit::Json& payload) { State::arrive(s, kind, payload); }));
    };
    subscribe(QStringLiteral("SyncUpdateBatch"), Kind::updates);
    subscribe(QStringLiteral("SyncReadModelBatch"), Kind::readModels);
    subscribe(QStringLiteral("EndOfStream"), Kind::end);
    // Armed before the push, so the time the push takes counts towards the limit.
    s->arm([s] { s->fail(std::make_exception_ptr(DeltaDocumentStartSyncTimeoutException())); });

    dd::StartSyncStream request;
    for (const auto& id : ids) request.add_uuids(id.toStdString());
    request.set_timestamp(since.toIso8601String().toStdString());
    // The listeners above read batch events only, so the stream has to be asked for in batches.
    request.set_use_batches(true);
    const kit::Json payload = zyn::Proto3Json::write(request);
    // The reply is handled on its own, so that the start time-out ends the fetch even while the
    // push still waits for its own.
    kit::startDetached(State::awaitReply(s, channel_->push(QStringLiteral("StartSyncStream"), payload)));
    auto finished = s->done.future();
    // A failure is thrown here, after fail() has already stopped the timer and the listeners; the
    // lines below run only on success.
    co_await std::move(finished);
    // On success nothing has stopped the timer yet. Left running, it would later call fail() and
    // record a time-out for a finished fetch.
    s->stop();
    MissingDeltaDocumentHistory history;
    // Flattens the batches in arrival order: [a, b] and [c] become a, b, c.
    for (auto& batch : s->readModelBatches) {
        for (auto& item : batch) history.readModels.push_back(std::move(item));
    }
    for (auto& batch : s->updateBatches) {
        for (auto& item : batch) history.updates.push_back(std::move(item));
    }
    co_return history;
}

}  // namespace quillane
