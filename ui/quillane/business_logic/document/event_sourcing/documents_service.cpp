/*
 * Runs the lists' traffic with the realtime server for the sync engine. A completed join stores
 * the channel, starts the access-denied listener and makes the reply subject; sending, watching
 * and fetching depend on that state. An accepted push carries its new sequence id into the reply
 * subject, so the sender hears it through watchEvents() beside the channel's own events. Lost
 * access, told by a broadcast or by a running fetch, ends in the deleter. Callbacks and code
 * resumed after a push test a weak copy of alive_ before they touch the service again.
 */
#include "ui/quillane/business_logic/document/event_sourcing/documents_service.h"

#include "ui/quillane/business_logic/event_sourcing/proto_texts.h"
#include "kit/async/detached.h"
#include "ui/quillane/business_logic/document/event_sourcing/document_event_mapper.h"
#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"
#include "ui/quillane/business_logic/realtime/domain_channel.h"
#include "ui/quillane/business_logic/realtime/domain_channel_join.h"
#include "ui/quillane/business_logic/realtime/missing_events_fetcher.h"
#include "ui/quillane/utils/loggers.h"
#include "ui/zyn_proto/event_requests.h"
#include "ui/zyn_proto/proto/lists/actions.pb.h"
#include "ui/zyn_proto/proto/lists/events.pb.h"
#include "ui/zyn_proto/proto/results/results.pb.h"
#include "ui/zyn_proto/proto/synchronizer/synchronizer.pb.h"
#include "ui/zyn_proto/proto3_json.h"
#include "ui/zyn_proto/protobuf_event_deserializer.h"
#include "ui/zyn_proto/push_payload.h"

namespace quillane {

namespace {

const QString kTopicPrefix = QStringLiteral("lists:");
const QString kEventName = QStringLiteral("Event");
// Never sent: it names the kind of event in push error reports.
const QString kKindName = QStringLiteral("ListEvent");
const QString kRequestName = QStringLiteral("RequestListsEvents");
const QString kServiceName = QStringLiteral("DocumentsService");

QString idsText(const QStringList& ids) { return QLatin1Char('[') + ids.join(QStringLiteral(", ")) + QLatin1Char(']'); }

}  // namespace

// A null errorLogger is replaced by one over errorReporting_. That works because errorReporting_
// is declared before errorLogger_ and members initialise in declaration order; the parameter
// errorReporting is already moved from by then.
DocumentsService::DocumentsService(std::shared_ptr<QuillaneUserSocket> socket, std::shared_ptr<ResourceDeleter> deleter,
                                   AccountIdSource accountId, std::shared_ptr<ErrorReportingService> errorReporting,
                                   std::shared_ptr<WebsocketErrorLogger> errorLogger)
    : socket_(std::move(socket)),
      deleter_(std::move(deleter)),
      accountId_(std::move(accountId)),
      errorReporting_(std::move(errorReporting)),
      errorLogger_(errorLogger ? std::move(errorLogger) : std::make_shared<WebsocketErrorLogger>(errorReporting_)),
      joining_(std::make_shared<DomainChannelJoin>()) {}

// Ends the subscription while the members its callback uses still exist.
DocumentsService::~DocumentsService() { accessDenied_ = {}; }

QCoro::Task<> DocumentsService::join() {
    // The local copy keeps the join state alive while the coroutine is suspended, even if the
    // service is destroyed meanwhile.
    auto state = joining_;
    std::weak_ptr<bool> alive = alive_;
    // Built outside the co_await: g++ 12 destroys some temporaries of an awaited expression twice.
    std::function<void()> onJoined = [this, alive] {
        if (alive.expired()) return;
        // The channel is stored first because watchAccessDenied() listens on channel_.
        channel_ = joining_->channel();
        watchAccessDenied();
        replies_ = std::make_shared<kit::ReplaySubject<DocumentEvent>>(0);
    };
    // The account id is read at each join, not at construction: account "u1" gives the topic
    // "lists:u1".
    const QString topic = kTopicPrefix + accountId_();
    co_await state->join(*socket_, topic, std::move(onJoined));
}

QCoro::Task<> DocumentsService::leave() {
    // Stops listening before the channel is given up, so a denial that arrives during the leave
    // deletes nothing.
    accessDenied_ = {};
    channel_ = joining_->release();
    co_await leaveDomainChannel(channel_, replies_, errorReporting_, kServiceName);
}

// Not a coroutine, so a missing join throws at the call itself and not later from the stream.
kit::Stream<DocumentEvent> DocumentsService::watchEvents() {
    if (!joining_->joined() || !channel_ || !replies_) throw kit::StateError(QStringLiteral("The lists channel is not joined"));
    return watchDomainEvents<lists::Event>(*channel_, *replies_, [](const lists::Event& m) { return DocumentEventMapper::fromProto(m); });
}

// Turns failures into a response instead of throwing: an exception while the message is built,
// pushed or its reply read becomes a retry with the exception's description.
QCoro::Task<EventResponse> DocumentsService::sendEvent(DocumentEvent event, QString ulid, std::optional<std::chrono::milliseconds> timeout) {
    kit::Json payload;
    try {
        auto message = DocumentEventMapper::toProto(event);
        // A request for access travels without an event id: the server gives the list's history.
        if (!event.as<DocumentEvent::RequestAccessWithToken>()) message.set_ulid(ulid.toStdString());
        std::optional<std::string> origin;
        if (event.origin()) origin = event.origin()->toStdString();
        payload = zyn::pushPayload(message, origin);
    } catch (...) {
        co_return EventResponse::retry(kit::describeException(std::current_exception()));
    }
    // Logs and error reports get this redacted copy; the push below still sends the full payload.
    const kit::Json shown = redactShareLinkTokens(payload);
    eventSourcingLogger().info(QStringLiteral("sendEvent: ListEvent\n") + kit::dumpJsonText(shown));
    try {
        // The local pointer keeps the channel alive through the push, even if leave() runs
        // meanwhile.
        const auto channel = joining_->joined() ? channel_ : nullptr;
        if (!channel) throw kit::StateError(QStringLiteral("The lists channel is not joined"));
        // Taken before the wait, so the note goes to the subject of the join that sent the event,
        // not to one made by a later join.
        const auto replies = replies_;
        std::weak_ptr<bool> alive = alive_;
        const QuillaneChannelPushResponse reply = co_await channel->push(kEventName, payload, timeout);
        // From here on members are read again, which is allowed only while the service exists.
        if (alive.expired()) co_return EventResponse::retry(QStringLiteral("The lists service is gone"));
        if (const auto* success = std::get_if<QuillaneChannelPushResponseSuccess>(&reply)) {
            zyn::ProtobufEventDeserializer<results::Result> reader;
            // A message with no case set maps to sequenceIdChanged: event "d" accepted with
            // sequence id 5 reaches watchers as the note ("d", 5).
            lists::Event accepted;
            accepted.set_uuid(event.id().toStdString());
            accepted.set_sequence_id(reader.call(success->payload).success().sequence_id());
            if (replies) replies->add(DocumentEventMapper::fromProto(accepted));
        } else if (const auto* error = std::get_if<QuillaneChannelPushResponseError>(&reply)) {
            zyn::ProtobufEventDeserializer<results::Result> reader;
            const auto& result = reader.call(error->payload).error();
            errorLogger_->pushResponseError(result.status(), QString::fromStdString(result.detail()), QString::fromStdString(result.title()),
                                            kKindName, shown, EventType::sendEvent);
        }
        // 432: the share-link token does not grant access; asking again will not change that.
        const std::vector<int> alsoDiscarded{432};
        co_return eventResponseOf(reply, alsoDiscarded);
    } catch (...) {
        co_return EventResponse::retry(kit::describeException(std::current_exception()));
    }
}

// Unlike sendEvent(), a missing join is thrown to the caller.
QCoro::Task<std::vector<DocumentEvent>> DocumentsService::requestEvents(std::vector<EventReference> references, bool extend) {
    const auto channel = joining_->joined() ? channel_ : nullptr;
    if (!channel) throw RequestEventsFailedChannelNotJoined();
    std::vector<zyn::EventRequestEntry> entries;
    entries.reserve(references.size());
    for (const auto& ref : references) entries.push_back({ref.uuid.toStdString(), ref.sequenceId});
    const kit::Json payload = zyn::Proto3Json::write(zyn::requestListsEvents(entries, extend));
    eventSourcingLogger().info(QStringLiteral("requestEvents: RequestListsEvents\n") + kit::dumpJsonText(payload));
    MissingEventsFetcher<DocumentEvent>::StreamEventMapper mapper = [](const synchronizer::StreamEvent& streamEvent) {
        return DocumentEventMapper::fromProto(streamEvent.list_event());
    };
    MissingEventsFetcher<DocumentEvent> fetcher(DocumentEvent::baseName(), errorReporting_, errorLogger_);
    std::weak_ptr<bool> alive = alive_;
    // The fetcher hands over the ids it was refused; they are deleted the same way as those of a
    // broadcast denial.
    std::function<void(QStringList)> denied = [this, alive](const QStringList& ids) {
        if (!alive.expired()) deleteDocuments(ids);
    };
    // Awaited here rather than handed back as a task, because the fetcher, mapper, payload and
    // channel are locals that must outlive the fetch.
    co_return co_await fetcher.perform(*channel, mapper, payload, kRequestName, MissingEventsFetcher<DocumentEvent>::StreamSnapshotMapper(), std::move(denied));
}

void DocumentsService::watchAccessDenied() {
    accessDenied_ = {};
    // Shared with the callback, which outlives this method.
    auto reader = std::make_shared<zyn::ProtobufEventDeserializer<synchronizer::AccessDenied>>();
    std::weak_ptr<bool> alive = alive_;
    accessDenied_ = channel_->watch(QStringLiteral("AccessDenied")).listen([this, alive, reader](const kit::Json& payload) {
        if (alive.expired()) return;
        const auto& denied = reader->call(payload);
        // One with a reference id answers a running request; its fetcher handles it.
        if (!denied.ref_id().empty()) return;
        const auto ids = textList(denied.uuids());
        eventSourcingLogger().info(QStringLiteral("Access denied to documents ") + idsText(ids));
        deleteDocuments(ids);
    });
}

void DocumentsService::deleteDocuments(const QStringList& ids) {
    eventSourcingLogger().info(QStringLiteral("Deleting documents: ") + idsText(ids));
    // Each deletion starts detached: the caller does not wait, and several lists may still be
    // going when this returns.
    for (const auto& id : ids) kit::startDetached(deleter_->deletePermanently(id));
}

}  // namespace quillane
