/*
 * Carries attachment events over the account's realtime channel. A completed join sets up the
 * channel, the access-denied listener and the subject for replies, which watching depends on. Sent
 * events come back to watchers as sequence id changes, because each successful reply is fed into
 * the same stream as the incoming events. Ids the backend denies access to are handed to the
 * deleter, whether they arrive unasked or during a request for missing events.
 */
#include "ui/quillane/business_logic/attachments/services/attachments_service.h"

#include "kit/async/detached.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/realtime/domain_channel.h"
#include "ui/quillane/business_logic/realtime/missing_events_fetcher.h"
#include "ui/quillane/utils/loggers.h"
#include "ui/zyn_proto/message_name.h"
#include "ui/zyn_proto/proto/attachments/actions.pb.h"
#include "ui/zyn_proto/proto/attachments/events.pb.h"
#include "ui/zyn_proto/proto/results/results.pb.h"
#include "ui/zyn_proto/proto/synchronizer/synchronizer.pb.h"
#include "ui/zyn_proto/proto3_json.h"
#include "ui/zyn_proto/protobuf_event_deserializer.h"

namespace quillane {

namespace {

const QString kTopicPrefix = QStringLiteral("attachments:");
const QString kAccessDenied = QStringLiteral("AccessDenied");

QString name(const google::protobuf::Message& message) { return QString::fromStdString(zyn::messageName(message)); }

// Two ids give "[a, b]" and an empty list gives "[]".
QString listText(const QStringList& ids) { return u'[' + ids.join(QStringLiteral(", ")) + u']'; }

}  // namespace

AttachmentsService::AttachmentsService(std::shared_ptr<QuillaneUserSocket> socket, std::shared_ptr<AttachmentDeleter> deleter,
                                       std::shared_ptr<AccountRepository> accountRepository,
                                       std::shared_ptr<ErrorReportingService> errorReporting,
                                       std::shared_ptr<WebsocketErrorLogger> websocketErrorLogger)
    : socket_(std::move(socket)),
      deleter_(std::move(deleter)),
      accountRepository_(std::move(accountRepository)),
      errorReporting_(std::move(errorReporting)),
      websocketErrorLogger_(std::move(websocketErrorLogger)) {}

AttachmentsService::~AttachmentsService() = default;

QCoro::Task<> AttachmentsService::join() {
    // Also returns at once while an earlier join is still waiting, so a second caller can't take
    // the return as proof that the channel is ready.
    if (channel_) co_return;
    channel_ = socket_->channel(kTopicPrefix + accountRepository_->accountId());
    // channel_ can change while join is suspended; the local copy keeps this attempt's channel
    // alive and lets the checks below recognise it.
    const auto channel = channel_;
    try {
        co_await channel->join();
    } catch (...) {
        // Cleared only if it is still this attempt's channel, so that a later join can try again
        // without a newer channel being lost.
        if (channel_ == channel) channel_ = nullptr;
        // Detached because C++ does not allow co_await inside a catch handler; the original
        // exception goes on to the caller.
        kit::startDetached(channel->leave());
        throw;
    }
    // If channel_ changed during the wait, this attempt no longer owns the shared state and must
    // not set up a listener or replies_.
    if (channel_ != channel) co_return;
    watchAccessDenied();
    replies_ = std::make_shared<kit::ReplaySubject<AttachmentEvent>>();
}

QCoro::Task<> AttachmentsService::leave() {
    // Cancelled before the wait, so no denial is acted on while the channel is being left.
    accessDenied_.cancel();
    co_await leaveDomainChannel(channel_, replies_, errorReporting_, QStringLiteral("AttachmentsService"));
}

kit::Stream<AttachmentEvent> AttachmentsService::watchEvents() {
    if (!channel_ || !replies_) throw kit::StateError(QStringLiteral("The attachments channel is not joined"));
    // The mapper is copied and the reader shared, so the decoding closure holds no pointer to the
    // service.
    const AttachmentEventMapper mapper = mapper_;
    auto reader = std::make_shared<zyn::ProtobufEventDeserializer<attachments::Event>>();
    // Payloads that are no attachment event are dropped, not an error of the whole stream.
    const auto decoded = kit::map(channel_->watch(QStringLiteral("Event")), [reader, mapper](const kit::Json& payload) {
        try {
            return std::optional<AttachmentEvent>(mapper.fromProto(reader->call(payload)));
        } catch (...) {
            return std::optional<AttachmentEvent>();
        }
    });
    // Drops the empty results first, which is what makes the dereference in the second step valid.
    const auto incoming = kit::map(kit::where(decoded, [](const std::optional<AttachmentEvent>& e) { return e.has_value(); }),
                                   [](const std::optional<AttachmentEvent>& e) { return *e; });
    return kit::merge(std::vector<kit::Stream<AttachmentEvent>>{incoming, replies_->stream()});
}

// Problems come back as a response and not as an exception: a failure to map, push or decode gives
// retry with its description, and an event without a protobuf form gives ignore.
QCoro::Task<EventResponse> AttachmentsService::sendEvent(AttachmentEvent event, QString ulid, std::optional<std::chrono::milliseconds> timeout) {
    std::optional<attachments::Event> message;
    try {
        message = mapper_.toProto(event);
    } catch (...) {
        co_return EventResponse::retry(kit::describeException(std::current_exception()));
    }
    if (!message) co_return EventResponse::ignore();
    try {
        message->set_ulid(ulid.toStdString());
        const kit::Json payload = zyn::Proto3Json::write(*message);
        eventSourcingLogger().info(QStringLiteral("sendEvent: AttachmentEvent\n") + kit::dumpJsonText(payload));
        // Thrown inside the try, so a channel that is not joined ends as retry, whereas
        // requestEvents throws to its caller.
        if (!channel_) throw kit::StateError(QStringLiteral("The attachments channel is not joined"));
        // Both are copied before the suspension, so the reply reaches the subject of the session
        // that sent the event even if the members change meanwhile.
        const auto channel = channel_;
        const auto replies = replies_;
        const QString messageName = name(*message);
        const QuillaneChannelPushResponse reply = co_await channel->push(messageName, payload, timeout);
        if (const auto* success = std::get_if<QuillaneChannelPushResponseSuccess>(&reply)) {
            zyn::ProtobufEventDeserializer<results::Result> reader;
            const auto& result = reader.call(success->payload);
            if (replies) {
                // Tells watchers which sequence id the backend gave the event, under the event's
                // own id.
                replies->add(AttachmentEvent(AttachmentEvent::SequenceIdChanged{}, event.id(), std::int64_t(result.success().sequence_id())));
            }
        } else if (const auto* error = std::get_if<QuillaneChannelPushResponseError>(&reply)) {
            // The error is only logged here; what the caller gets is still decided by
            // eventResponseOf below.
            zyn::ProtobufEventDeserializer<results::Result> reader;
            const auto& result = reader.call(error->payload);
            websocketErrorLogger_->pushResponseError(result.error().status(), QString::fromStdString(result.error().detail()),
                                                     QString::fromStdString(result.error().title()), AttachmentEvent::baseName(), payload,
                                                     EventType::sendEvent);
        }
        // A reply that is neither a success nor an error skips both branches and is judged by this
        // call alone.
        co_return eventResponseOf(reply);
    } catch (...) {
        co_return EventResponse::retry(kit::describeException(std::current_exception()));
    }
}

QCoro::Task<std::vector<AttachmentEvent>> AttachmentsService::requestEvents(std::vector<EventReference> references, bool extend) {
    if (!channel_) throw RequestEventsFailedChannelNotJoined();
    attachments::RequestAttachmentsEvents request;
    for (const auto& reference : references) {
        auto* entry = request.add_attachments();
        entry->set_attachment_uuid(reference.uuid.toStdString());
        // Left unset when no sequence id is known, so that it is not mistaken for an id of 0.
        if (reference.sequenceId) entry->set_sequence_id(std::uint32_t(*reference.sequenceId));
    }
    request.set_extend(extend);
    request.set_use_stream(true);
    request.set_use_batches(true);
    const kit::Json payload = zyn::Proto3Json::write(request);
    const QString requestName = name(request);
    eventSourcingLogger().info(QStringLiteral("requestEvents: ") + requestName + QStringLiteral("\n") + kit::dumpJsonText(payload));

    auto reader = std::make_shared<zyn::ProtobufEventDeserializer<synchronizer::StreamEvent>>();
    const AttachmentEventMapper mapper = mapper_;
    MissingEventsFetcher<AttachmentEvent>::Mapper events = [reader, mapper](const kit::Json& json) {
        // Each streamed message is an envelope, and the mapper needs the attachment event inside
        // it.
        return mapper.fromProto(reader->call(json).attachment_event());
    };
    MissingEventsFetcher<AttachmentEvent> fetcher(AttachmentEvent::baseName(), errorReporting_, websocketErrorLogger_);
    // The fetcher gets the channel by reference, so this copy must live until perform has
    // finished.
    const auto channel = channel_;
    // The callback may run after the service is gone, so it tests this token before using the raw
    // pointer it captured.
    std::weak_ptr<bool> alive = alive_;
    std::function<void(QStringList)> denied = [this, alive](const QStringList& ids) {
        if (!alive.expired()) deleteAttachments(ids);
    };
    co_return co_await fetcher.perform(*channel, events, payload, requestName, {}, std::move(denied));
}

void AttachmentsService::watchAccessDenied() {
    // Drops the previous subscription before a new one is made, so one denial is not handled twice
    // after joining again.
    accessDenied_ = {};
    auto deserializer = std::make_shared<zyn::ProtobufEventDeserializer<synchronizer::AccessDenied>>();
    std::weak_ptr<bool> alive = alive_;
    accessDenied_ = channel_->watch(kAccessDenied).listen([this, alive, deserializer](const kit::Json& payload) {
        // Must stay first, since everything after it may reach into the service.
        if (alive.expired()) return;
        const auto& denied = deserializer->call(payload);
        // Those with a reference id answer a running request; its fetcher handles them.
        if (!denied.ref_id().empty()) return;
        QStringList ids;
        for (const auto& id : denied.uuids()) ids.push_back(QString::fromStdString(id));
        eventSourcingLogger().info(QStringLiteral("Access denied to attachments ") + listText(ids));
        deleteAttachments(ids);
    });
}

void AttachmentsService::deleteAttachments(const QStringList& ids) {
    eventSourcingLogger().info(QStringLiteral("Deleting attachments: ") + listText(ids));
    // The deletions start independently: none waits for another, and no result returns to the
    // caller.
    for (const auto& id : ids) kit::startDetached(deleter_->deletePermanently(id));
}

}  // namespace quillane
